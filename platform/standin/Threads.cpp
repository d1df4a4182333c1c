/*
 * Starts detached threads that swallow any exception from their work, counts the start requests,
 * and reports the number of processors.
 */
#include "platform/Threads.h"

#include "platform/standin/StandIn.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace marigold::platform {

namespace {
std::atomic<int32_t> Started{0};
} // namespace

int32_t standin::DetachedThreadsStarted() {
  return Started;
}

std::error_code StartDetachedThread(std::function<void()> Work) {
  // The count is taken before the thread is created, so a call whose thread cannot be made still
  // adds one.
  ++Started;
  try {
    std::thread([Work = std::move(Work)] {
      try {
        Work();
      } catch (...) { // a thread of ours never ends the process
      }
    }).detach();
    return {};
  } catch (const std::system_error& Failure) {
    return Failure.code();
  }
}

int32_t ProcessorCount() noexcept {
  // hardware_concurrency may answer 0 when it cannot tell; max turns that into 1.
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace marigold::platform
