#pragma once

// What the tests scripted through StandIn.h, read by the stand-in's side of Host.h, Dialogs.h,
// Process.h, Ansi.h and Locale.h.

#include "platform/standin/StandIn.h"

namespace marigold::platform::standin {

struct Scripted {
  HostHandler Host;
  std::function<int(const MessageBoxCall&)> MessageBoxAnswer;
  std::vector<MessageBoxCall> MessageBoxes;
  std::u16string ExecutablePath = u"C:\\Editor\\Editor.exe";
  std::vector<std::u16string> Started;
  uint32_t AnsiCodePage = 932;
  uint32_t UserAnsiCodePage = 932;
  bool JapaneseInterface = true;
};

// The one script of this process; Reset() restores its defaults.
Scripted& Script();

} // namespace marigold::platform::standin
