#pragma once

// A console program's exchange with its user: its arguments, its output streams, a key press and
// the user's language.

#include "base/Unicode.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marigold::platform {

// The program's arguments after its own name. Windows: CommandLineToArgvW of the command line,
// whatever argc and argv hold; elsewhere argv read as UTF-8.
std::vector<std::u16string> ProgramArguments(int argc, char** argv);

// Writes Text to the standard output (or error). Windows: a console gets it as it is
// (WriteConsoleW); a file or pipe, and every stream elsewhere, gets its UTF-8 bytes.
void WriteStandard(std::u16string_view Text, bool ToErrors = false);

// The program's console is its own: no other process is attached to it, as when Explorer starts
// the program (a double-click, or a file dropped on it) and the window closes when it ends.
// Windows: GetConsoleProcessList; elsewhere false.
bool ConsoleIsOwnWindow();

// Shows Prompt and waits until a key is pressed in the program's console. Windows: the console's
// input; elsewhere, or without a console, returns at once.
void WaitForKey(std::u16string_view Prompt);

// One line the user types in answer (its end of line removed), read from the standard input as
// UTF-8 (an answer in ASCII reads alike in every console code page); nothing when there is no
// input or it has ended.
// Standard C input on both sides: the same on Windows and on the stand-in.
inline std::optional<std::u16string> ReadAnswer() {
  std::string Line;
  for (int C = std::fgetc(stdin); C != EOF && C != '\n'; C = std::fgetc(stdin))
    Line += static_cast<char>(C);
  if (Line.empty() && (std::feof(stdin) || std::ferror(stdin)))
    return std::nullopt;
  if (!Line.empty() && Line.back() == '\r')
    Line.pop_back();
  return marigold::FromUtf8(Line);
}

// The user's interface language is Japanese: GetUserDefaultUILanguage on Windows, the
// environment's LANG elsewhere ("ja" or "ja_JP.UTF-8" are).
bool UserLanguageIsJapanese();

} // namespace marigold::platform
