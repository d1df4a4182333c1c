#pragma once

// The one loop that tries a file call again while another program holds the file for a moment.

#include "platform/Error.h"
#include "platform/Sync.h"

#include <chrono>
#include <climits>
#include <thread>

namespace marigold {

// How long a caller keeps trying: at most Attempts tries, none begun once Deadline has passed,
// Pause between two tries.
struct RetryPace {
  std::chrono::milliseconds Pause;
  int Attempts = INT_MAX;
  platform::SteadyClock::time_point Deadline = platform::SteadyClock::time_point::max();
};

// About half a second for a file another program holds: what a save and a load wait.
inline constexpr RetryPace WhileFileIsHeld{std::chrono::milliseconds(50), 10};

// Calls Try, whose answer is a Result or a std::error_code, until it succeeds, WorthAnother
// says no to its error, or the pace is spent; answers the last answer.
template <class Call, class Judge>
auto Retried(const RetryPace& Pace, Call&& Try, Judge&& WorthAnother) {
  for (int Attempt = 1;; ++Attempt) {
    auto Answer = Try();
    const std::error_code Error = platform::ErrorOf(Answer);
    if (!Error || Attempt == Pace.Attempts || !WorthAnother(Error) ||
        platform::SteadyClock::now() >= Pace.Deadline)
      return Answer;
    std::this_thread::sleep_for(Pace.Pause);
  }
}

// Retried while the error says the file is busy (platform::IsBusy).
template <class Call> auto RetriedWhileBusy(const RetryPace& Pace, Call&& Try) {
  return Retried(Pace, Try, [](std::error_code Error) { return platform::IsBusy(Error); });
}

} // namespace marigold
