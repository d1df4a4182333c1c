/*
 * Shows a system message box for the owner window with text and caption made wide, returning
 * MessageBoxW's answer.
 */
#include "platform/Dialogs.h"

#include "base/WideText.h"

#include <windows.h>

namespace marigold::platform {

int ShowMessageBox(WindowHandle Owner, std::u16string_view Text, std::u16string_view Caption,
                   uint32_t Style) {
  return MessageBoxW(static_cast<HWND>(Owner), marigold::ToWide(Text).c_str(),
                     marigold::ToWide(Caption).c_str(), Style);
}

} // namespace marigold::platform
