#pragma once

// Conversions between text and the system ANSI code page (code page 932 in the native stand-in
// unless a test sets another).

#include "platform/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace marigold::platform {

// The ANSI code page, GetACP(): 65001 (UTF-8) where Windows' "Use Unicode UTF-8 for worldwide
// language support" is on.
uint32_t AnsiCodePage();

// MultiByteToWideChar(CodePage, 0) and WideCharToMultiByte(CodePage, 0), as the two below do
// with CP_ACP. The native stand-in knows 932 and 65001; another code page is the system's
// ERROR_INVALID_PARAMETER.
[[nodiscard]] Result<std::u16string> CodePageToText(std::string_view Data, uint32_t CodePage);
[[nodiscard]] Result<std::string> TextToCodePage(std::u16string_view Text, uint32_t CodePage);

// MultiByteToWideChar(CP_ACP, 0): every byte, NUL included.
[[nodiscard]] Result<std::u16string> AnsiToText(std::string_view Data);
// WideCharToMultiByte(CP_ACP, 0) without a default character of our own: characters the code
// page cannot hold become its best-fit or default character.
[[nodiscard]] Result<std::string> TextToAnsi(std::u16string_view Text);

} // namespace marigold::platform
