/*
 * Holds the one script of the process in a function-local static and gives tests setters and
 * readers over it. Each setter overwrites a single field.
 */
#include "platform/standin/StandIn.h"

#include "platform/standin/StandInState.h"

namespace marigold::platform::standin {

Scripted& Script() {
  static Scripted S;
  return S;
}

void SetHostHandler(HostHandler Handler) {
  Script().Host = std::move(Handler);
}
void SetMessageBoxAnswer(std::function<int(const MessageBoxCall&)> Answer) {
  Script().MessageBoxAnswer = std::move(Answer);
}
const std::vector<MessageBoxCall>& MessageBoxCalls() {
  return Script().MessageBoxes;
}
void SetHostExecutablePath(std::u16string Path) {
  Script().ExecutablePath = std::move(Path);
}
const std::vector<std::u16string>& StartedProcesses() {
  return Script().Started;
}
void SetCodePages(uint32_t Ansi, uint32_t UserAnsi) {
  Script().AnsiCodePage = Ansi;
  Script().UserAnsiCodePage = UserAnsi;
}

void SetJapaneseInterface(bool Japanese) {
  Script().JapaneseInterface = Japanese;
}

void Reset() {
  // Assigning a fresh Scripted drops the handlers and recorded calls, and restores the default
  // executable path, the 932 code pages and the Japanese interface.
  Script() = Scripted{};
}

} // namespace marigold::platform::standin
