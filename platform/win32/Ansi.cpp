/*
 * Converts between UTF-16 text and code-page bytes with the Win32 conversion calls. Each direction
 * takes two passes: one with no buffer to learn the length, then one that fills a buffer of that
 * size. AnsiToText and TextToAnsi pass CP_ACP, the system's ANSI code page.
 */
#include "platform/Ansi.h"
#include "base/WideText.h"
#include "platform/Error.h"

#include <windows.h>

#include <climits>

namespace marigold::platform {
namespace {

std::error_code TooLong() {
  return {ERROR_ARITHMETIC_OVERFLOW, std::system_category()};
}

} // namespace

uint32_t AnsiCodePage() {
  return GetACP();
}

Result<std::u16string> CodePageToText(std::string_view Data, uint32_t CodePage) {
  // Empty input returns early, because the Win32 calls treat a length of zero as an error.
  if (Data.empty())
    return std::u16string();
  // The Win32 calls take int lengths, so longer input answers an overflow error instead of a
  // truncated count.
  if (Data.size() > INT_MAX)
    return TooLong();
  const int Size = static_cast<int>(Data.size());
  int Length = MultiByteToWideChar(CodePage, 0, Data.data(), Size, nullptr, 0);
  // A length of 0 or less means the call failed, and LastError carries its reason.
  if (Length <= 0)
    return LastError();
  std::u16string Text(static_cast<size_t>(Length), u'\0');
  MultiByteToWideChar(CodePage, 0, Data.data(), Size, marigold::AsWide(Text.data()), Length);
  return Text;
}

Result<std::string> TextToCodePage(std::u16string_view Text, uint32_t CodePage) {
  if (Text.empty())
    return std::string();
  if (Text.size() > INT_MAX)
    return TooLong();
  const int Size = static_cast<int>(Text.size());
  int Length = WideCharToMultiByte(CodePage, 0, marigold::AsWide(Text.data()), Size, nullptr, 0,
                                   nullptr, nullptr);
  if (Length <= 0)
    return LastError();
  std::string Data(static_cast<size_t>(Length), '\0');
  WideCharToMultiByte(CodePage, 0, marigold::AsWide(Text.data()), Size, Data.data(), Length,
                      nullptr, nullptr);
  return Data;
}

Result<std::u16string> AnsiToText(std::string_view Data) {
  return CodePageToText(Data, CP_ACP);
}

Result<std::string> TextToAnsi(std::u16string_view Text) {
  return TextToCodePage(Text, CP_ACP);
}

} // namespace marigold::platform
