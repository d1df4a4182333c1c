/*
 * Records every message box in the script state and answers through the script's MessageBoxAnswer,
 * or 0 when none is set.
 */
#include "platform/Dialogs.h"

#include "platform/standin/StandInState.h"

namespace marigold::platform {

int ShowMessageBox(WindowHandle Owner, std::u16string_view Text, std::u16string_view Caption,
                   uint32_t Style) {
  auto& S = standin::Script();
  S.MessageBoxes.push_back({Owner, std::u16string(Text), std::u16string(Caption), Style});
  return S.MessageBoxAnswer ? S.MessageBoxAnswer(S.MessageBoxes.back()) : 0;
}

} // namespace marigold::platform
