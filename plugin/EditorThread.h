#pragma once

// Work on the settings file done off the editor's thread, so that the editor keeps answering its
// messages however long the file system or the network takes to answer.

#include "base/Errors.h"
#include "platform/Wait.h"

#include <cstdint>
#include <exception>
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

// What Step answers, or what it throws, with Step run on a thread of its own while this thread
// answers the messages sent to its windows. Step must own everything it uses: when it has not
// returned within TimeoutMs (platform::WaitWithoutBound: no bound) NotAnsweringError(Path) is
// thrown, and Step goes on by itself with its answer dropped. Start, when given, hands Step to a
// thread already running.
template <class T>
T RunAnswering(std::u16string_view Path, uint32_t TimeoutMs, std::function<T()> Step,
               const platform::WorkStarter& Start = {}) {
  struct Outcome {
    std::optional<T> Value;
    std::exception_ptr Error;
  };
  const auto Shared = std::make_shared<Outcome>();
  platform::BackgroundWork Work(
      [Shared, Step = std::move(Step)] {
        try {
          Shared->Value.emplace(Step());
        } catch (...) {
          Shared->Error = std::current_exception();
        }
      },
      Start);
  if (!Work.WaitAnswering(TimeoutMs))
    throw NotAnsweringError(Path, TimeoutMs);
  if (Shared->Error)
    std::rethrow_exception(Shared->Error);
  return std::move(*Shared->Value);
}

} // namespace marigold::plugin
