#pragma once

// platform/standin/ is no port to another system: it is the native build's test double of
// Windows, behind the same headers as platform/win32/, so that the layers above run and are
// tested on Linux; every behaviour a test needs can be scripted here.
//
// Scriptable doubles of the native stand-in, for tests. Each setter replaces the previous one;
// Reset() restores the defaults (no host answers, message boxes answer 0, nothing recorded).

#include "platform/Types.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace marigold::platform::standin {

using HostHandler = std::function<intptr_t(WindowHandle Window, uint32_t Message, uintptr_t WParam,
                                           intptr_t LParam)>;
void SetHostHandler(HostHandler Handler);

struct MessageBoxCall {
  WindowHandle Owner;
  std::u16string Text;
  std::u16string Caption;
  uint32_t Style;
};
// Answers each message box; every call is recorded.
void SetMessageBoxAnswer(std::function<int(const MessageBoxCall&)> Answer);
const std::vector<MessageBoxCall>& MessageBoxCalls();

void SetHostExecutablePath(std::u16string Path);
// Command lines given to StartProcess, in order.
const std::vector<std::u16string>& StartedProcesses();

// The system's ANSI code page (GetACP) and the user locale's (LOCALE_IDEFAULTANSICODEPAGE):
// 932 and 932 by default. Windows' UTF-8 option makes the first 65001, and the ANSI conversions
// then those of UTF-8.
void SetCodePages(uint32_t Ansi, uint32_t UserAnsi);

// The user interface language: Japanese (the default) or another, for which messages are English.
void SetJapaneseInterface(bool Japanese);

// Moves SteadyClock forward by Step for every thread, as that much time passing would; waits
// until a time point end by it. The clock never goes back: Reset() leaves it.
void AdvanceClock(std::chrono::nanoseconds Step);

void Reset();

// The threads StartDetachedThread has started in this process so far.
int32_t DetachedThreadsStarted();

} // namespace marigold::platform::standin
