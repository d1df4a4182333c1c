#include "platform/Process.h"

#include "platform/standin/StandInState.h"

namespace marigold::platform {

std::u16string HostExecutablePath() {
  return standin::Script().ExecutablePath;
}

std::error_code StartProcess(std::u16string CommandLine) {
  standin::Script().Started.push_back(std::move(CommandLine));
  return {};
}

} // namespace marigold::platform
