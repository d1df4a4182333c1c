#pragma once

// Work on the settings file done off the editor's thread, so that the editor keeps answering its
// messages however long the file system or the network takes to answer.

#include "base/Errors.h"
#include "platform/Wait.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace marigold::plugin {

// How long a look at or a read of the settings file may take before the command gives up on the
// folder that holds it.
inline constexpr uint32_t SettingsReadTimeoutMs = 5000;

// The error of a settings folder that has not answered within TimeoutMs, in Japanese, then in
// English.
[[nodiscard]] EInOutError NotAnsweringError(std::u16string_view Path, uint32_t TimeoutMs);

// Step run on a thread of its own (or handed by Start, when given, to a thread already running)
// while this thread answers the messages sent to its windows; what Step throws is thrown here.
// Step must own everything it uses: when it has not returned within TimeoutMs
// (platform::WaitWithoutBound: no bound), GiveUp decides: true throws NotAnsweringError(Path) and
// leaves Step to go on by itself, false waits for its end.
void RunAnsweringUntil(std::u16string_view Path, uint32_t TimeoutMs, std::function<void()> Step,
                       const std::function<bool()>& GiveUp,
                       const platform::WorkStarter& Start = {});

// What Step answers, or what it throws, run as RunAnsweringUntil runs it; when it has not
// returned within TimeoutMs, NotAnsweringError(Path) is thrown and its answer dropped.
template <class T>
T RunAnswering(std::u16string_view Path, uint32_t TimeoutMs, std::function<T()> Step,
               const platform::WorkStarter& Start = {}) {
  const auto Value = std::make_shared<std::optional<T>>();
  RunAnsweringUntil(
      Path, TimeoutMs, [Value, Step = std::move(Step)] { Value->emplace(Step()); },
      [] { return true; }, Start);
  return std::move(**Value);
}

} // namespace marigold::plugin
