/*
 * Passes a window message to the host window and returns SendMessageW's result.
 */
#include "platform/Host.h"

#include <windows.h>

namespace marigold::platform {

intptr_t SendHostMessage(WindowHandle Window, uint32_t Message, uintptr_t WParam, intptr_t LParam) {
  return SendMessageW(static_cast<HWND>(Window), Message, WParam, LParam);
}

} // namespace marigold::platform
