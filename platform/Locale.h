#pragma once

// The user's locale: its comparison of texts, its legacy code page, its interface language and
// its clock.

#include "platform/Error.h"

#include <cstdint>
#include <string_view>

namespace marigold::platform {

// A and B compare equal under the user's default locale, ignoring case when IgnoreCase.
// Windows: CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE or 0) reports CSTR_EQUAL; the
// system's error when the call fails. The native stand-in compares exactly, or with IgnoreCase
// folds the ASCII letters and the full-width letters (U+FF21...U+FF3A, U+FF41...U+FF5A) only.
[[nodiscard]] Result<bool> LocaleTextEquals(std::u16string_view A, std::u16string_view B,
                                            bool IgnoreCase);

// The ANSI code page of the user's locale (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT,
// LOCALE_IDEFAULTANSICODEPAGE)): 932 for Japanese, also where the system's ANSI code page is
// 65001; 0 for a locale without one (Unicode only) or when the call fails.
uint32_t UserAnsiCodePage();

// The user interface is Japanese: the primary language of GetUserDefaultUILanguage() is
// LANG_JAPANESE. Messages are shown in Japanese then, in English otherwise.
bool UserInterfaceIsJapanese();

// A moment on the user's wall clock, to the second.
struct LocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
// Now in the user's time zone (GetLocalTime); the native stand-in answers the process's
// localtime.
LocalTime LocalTimeNow();

} // namespace marigold::platform
