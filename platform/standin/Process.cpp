#include "platform/Process.h"

#include "platform/standin/StandInState.h"

namespace marigold::platform {

// An empty scripted path stands for a call that fails.
Result<std::u16string> HostExecutablePath() {
  if (standin::Script().ExecutablePath.empty())
    return WindowsErrorCode(WindowsError::InsufficientBuffer);
  return standin::Script().ExecutablePath;
}

std::error_code StartProcess(std::u16string CommandLine) {
  standin::Script().Started.push_back(std::move(CommandLine));
  return {};
}

} // namespace marigold::platform
