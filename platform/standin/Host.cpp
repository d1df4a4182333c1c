/*
 * Passes each host message to the test's handler, and answers 0 when none is set.
 */
#include "platform/Host.h"

#include "platform/standin/StandInState.h"

namespace marigold::platform {

intptr_t SendHostMessage(WindowHandle Window, uint32_t Message, uintptr_t WParam, intptr_t LParam) {
  const auto& Host = standin::Script().Host;
  return Host ? Host(Window, Message, WParam, LParam) : 0;
}

} // namespace marigold::platform
