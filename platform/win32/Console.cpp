/*
 * Console plumbing for a Windows program. It reads the process's command line as UTF-16 words
 * without the program name, and writes text to standard output or error. It can wait for one key
 * press on a console, and it reports whether the console serves only this process and whether the
 * user's interface language is Japanese. WaitForKey writes its prompt through WriteStandard, which
 * picks its path by whether the handle is a console.
 */
#include "platform/Console.h"

#include "base/Unicode.h"
#include "base/WideText.h"
#include "platform/win32/Handles.h"

#include <cstdio>
#include <string>

#include <windows.h>

#include <shellapi.h>

namespace marigold::platform {

// The argc/argv parameters are ignored. The words come from GetCommandLineW as parsed by the
// system, and index 0, the program, is skipped. If parsing fails, Words is null and the result is
// empty.
std::vector<std::u16string> ProgramArguments(int, char**) {
  int Count = 0;
  const UniqueLocalMemory<LPWSTR> Words(::CommandLineToArgvW(::GetCommandLineW(), &Count));
  std::vector<std::u16string> Arguments;
  for (int I = 1; Words && I < Count; ++I)
    Arguments.emplace_back(marigold::AsUtf16(Words.get()[I]));
  return Arguments;
}

void WriteStandard(std::u16string_view Text, bool ToErrors) {
  const HANDLE Stream = ::GetStdHandle(ToErrors ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (Stream == INVALID_HANDLE_VALUE || !Stream || Text.empty())
    return;
  DWORD Mode = 0;
  DWORD Written = 0;
  if (::GetConsoleMode(Stream, &Mode)) {
    // A console shows UTF-16 whatever its code page; bytes would go through the OEM page.
    (void)::WriteConsoleW(Stream, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr);
    return;
  }
  // When the stream is redirected to a file or pipe, GetConsoleMode fails and the text goes out as
  // UTF-8 bytes.
  const std::string Bytes = marigold::ToUtf8(Text);
  (void)::WriteFile(Stream, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written, nullptr);
}

// A buffer of two is enough because only the returned count matters: it is the number of attached
// processes even when larger than the buffer, so 1 means no other process shares this console.
bool ConsoleIsOwnWindow() {
  DWORD Processes[2] = {};
  return ::GetConsoleProcessList(Processes, 2) == 1;
}

void WaitForKey(std::u16string_view Prompt) {
  const HANDLE Input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD Mode = 0;
  if (Input == INVALID_HANDLE_VALUE || !Input || !::GetConsoleMode(Input, &Mode))
    return;
  // Keys pressed before the prompt showed are not the answer to it.
  ::FlushConsoleInputBuffer(Input);
  WriteStandard(Prompt);
  for (;;) {
    INPUT_RECORD Record{};
    DWORD Read = 0;
    // A failed or empty read ends the wait instead of looping.
    if (!::ReadConsoleInputW(Input, &Record, 1, &Read) || Read == 0)
      return;
    // Key releases, mouse, focus and resize events are skipped, so only a key going down answers
    // the prompt.
    if (Record.EventType == KEY_EVENT && Record.Event.KeyEvent.bKeyDown)
      return;
  }
}

bool UserLanguageIsJapanese() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

} // namespace marigold::platform
