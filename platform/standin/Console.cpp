/*
 * Stands in for the console on POSIX: arguments and output are UTF-8, output is flushed at once,
 * no console window is owned and waiting for a key does nothing.
 */
#include "platform/Console.h"

#include "base/Unicode.h"

#include <cstdio>
#include <cstdlib>

namespace marigold::platform {

std::vector<std::u16string> ProgramArguments(int argc, char** argv) {
  std::vector<std::u16string> Arguments;
  // Starts at 1, leaving out argv[0], the program name.
  for (int I = 1; I < argc; ++I)
    Arguments.push_back(marigold::FromUtf8(argv[I]));
  return Arguments;
}

void WriteStandard(std::u16string_view Text, bool ToErrors) {
  std::FILE* Stream = ToErrors ? stderr : stdout;
  const std::string Bytes = marigold::ToUtf8(Text);
  std::fwrite(Bytes.data(), 1, Bytes.size(), Stream);
  std::fflush(Stream);
}

bool ConsoleIsOwnWindow() {
  return false;
}

void WaitForKey(std::u16string_view) {}

bool UserLanguageIsJapanese() {
  const char* Lang = std::getenv("LANG");
  return Lang && std::string_view(Lang).starts_with("ja");
}

} // namespace marigold::platform
