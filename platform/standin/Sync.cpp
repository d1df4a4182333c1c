#include "platform/Sync.h"

#include <condition_variable>
#include <mutex>

namespace marigold::platform {

SteadyClock::time_point SteadyClock::now() noexcept {
  return time_point(
      std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
}

struct ThreadLock::State {
  std::mutex Mutex;
};

ThreadLock::ThreadLock() : FState(std::make_unique<State>()) {}
ThreadLock::~ThreadLock() = default;

void ThreadLock::Lock() noexcept {
  FState->Mutex.lock();
}
void ThreadLock::Unlock() noexcept {
  FState->Mutex.unlock();
}

struct ThreadSignal::State {
  std::condition_variable Variable;
};

ThreadSignal::ThreadSignal() : FState(std::make_unique<State>()) {}
ThreadSignal::~ThreadSignal() = default;

void ThreadSignal::NotifyOne() noexcept {
  FState->Variable.notify_one();
}
void ThreadSignal::NotifyAll() noexcept {
  FState->Variable.notify_all();
}

void ThreadSignal::Wait(LockHeld& Held) noexcept {
  std::unique_lock Guard(Held.Owner().FState->Mutex, std::adopt_lock);
  FState->Variable.wait(Guard);
  (void)Guard.release(); // still Held's
}

void ThreadSignal::WaitUntil(LockHeld& Held, SteadyClock::time_point Until) noexcept {
  std::unique_lock Guard(Held.Owner().FState->Mutex, std::adopt_lock);
  FState->Variable.wait_until(Guard,
                              std::chrono::steady_clock::time_point(
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      Until.time_since_epoch())));
  (void)Guard.release();
}

} // namespace marigold::platform
