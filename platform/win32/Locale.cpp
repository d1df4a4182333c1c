/*
 * Answers locale questions for the current user: text equality by the default locale, the ANSI
 * code page, a Japanese interface, and local time.
 */
#include "platform/Locale.h"

#include "base/WideText.h"

#include <climits>
#include <string>

#include <windows.h>

namespace marigold::platform {

Result<bool> LocaleTextEquals(std::u16string_view A, std::u16string_view B, bool IgnoreCase) {
  // CompareStringW takes int lengths, so a longer view is refused instead of cut short by the
  // cast.
  if (A.size() > INT_MAX || B.size() > INT_MAX)
    return WindowsErrorCode(ERROR_INVALID_PARAMETER);
  // Empty views may carry a null pointer; CompareStringW wants a valid one even for length 0.
  const wchar_t* Empty = L"";
  const int Compared =
      CompareStringW(LOCALE_USER_DEFAULT, IgnoreCase ? NORM_IGNORECASE : 0,
                     A.empty() ? Empty : marigold::AsWide(A.data()), static_cast<int>(A.size()),
                     B.empty() ? Empty : marigold::AsWide(B.data()), static_cast<int>(B.size()));
  // Zero means failure; otherwise only CSTR_EQUAL counts as equal.
  if (Compared == 0)
    return LastError();
  return Compared == CSTR_EQUAL;
}

uint32_t UserAnsiCodePage() {
  DWORD CodePage = 0;
  // LOCALE_RETURN_NUMBER writes a DWORD, and the size is counted in wchar_t: 4 bytes give 2.
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&CodePage), sizeof(CodePage) / sizeof(wchar_t)) == 0)
    return 0;
  return CodePage;
}

bool UserInterfaceIsJapanese() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

LocalTime LocalTimeNow() {
  SYSTEMTIME Now{};
  GetLocalTime(&Now);
  return {Now.wYear, Now.wMonth, Now.wDay, Now.wHour, Now.wMinute, Now.wSecond};
}

} // namespace marigold::platform
