/*
 * Answers locale queries: a text comparison with case folding, the code page and interface
 * language read from the shared script, and the local clock time.
 */
#include "platform/Locale.h"

#include "platform/standin/StandInState.h"

#include <ctime>

namespace marigold::platform {

namespace {

// Lower-case ASCII and full-width letters become upper case; nothing else changes.
char16_t FoldLetter(char16_t C) {
  // Both ranges lie 0x20 above their capitals; for example u'ｂ' (U+FF42) becomes U+FF22, the
  // full-width 'Ｂ'.
  if ((C >= u'a' && C <= u'z') || (C >= u'\uFF41' && C <= u'\uFF5A'))
    return static_cast<char16_t>(C - 0x20);
  return C;
}

} // namespace

Result<bool> LocaleTextEquals(std::u16string_view A, std::u16string_view B, bool IgnoreCase) {
  // Folding never changes the length, so texts of different sizes can be rejected before any
  // letter is compared.
  if (A.size() != B.size())
    return false;
  if (!IgnoreCase)
    return A == B;
  for (size_t I = 0; I < A.size(); ++I)
    if (FoldLetter(A[I]) != FoldLetter(B[I]))
      return false;
  return true;
}

uint32_t UserAnsiCodePage() {
  return standin::Script().UserAnsiCodePage;
}

bool UserInterfaceIsJapanese() {
  return standin::Script().JapaneseInterface;
}

LocalTime LocalTimeNow() {
  const std::time_t Now = std::time(nullptr);
  std::tm Fields{};
  (void)localtime_r(&Now, &Fields);
  // tm_year counts from 1900 and tm_mon from 0, which is why the values are added here.
  return {Fields.tm_year + 1900, Fields.tm_mon + 1, Fields.tm_mday,
          Fields.tm_hour,        Fields.tm_min,     Fields.tm_sec};
}

} // namespace marigold::platform
