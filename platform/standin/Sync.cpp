/*
 * Builds the platform clock, lock and signal on the standard library. A shared offset lets tests
 * move the clock forward: now adds it to std::chrono::steady_clock, and WaitUntil subtracts it
 * again. ThreadSignal waits on the mutex that a ThreadLock already holds.
 */
#include "platform/Sync.h"

#include "platform/standin/StandIn.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace marigold::platform {
namespace {

std::atomic<SteadyClock::rep> Ahead{0}; // AdvanceClock's steps so far

} // namespace

namespace standin {

void AdvanceClock(std::chrono::nanoseconds Step) {
  // Negative steps are clamped to 0, so the offset never shrinks.
  Ahead += std::max<SteadyClock::rep>(Step.count(), 0);
}

} // namespace standin

SteadyClock::time_point SteadyClock::now() noexcept {
  return time_point(
      std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()) +
      duration(Ahead.load()));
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
  // adopt_lock wraps the mutex the caller already holds, and the wait unlocks and relocks it. The
  // release below keeps the guard from unlocking it at the end of the scope.
  std::unique_lock Guard(Held.Owner().FState->Mutex, std::adopt_lock);
  FState->Variable.wait(Guard);
  (void)Guard.release(); // still Held's
}

void ThreadSignal::WaitUntil(LockHeld& Held, SteadyClock::time_point Until) noexcept {
  std::unique_lock Guard(Held.Owner().FState->Mutex, std::adopt_lock);
  // For example, with Ahead at 5 s, a deadline 5.1 s past the real now becomes 0.1 s of real
  // waiting. The offset is read once, when the call is made.
  FState->Variable.wait_until(
      Guard, std::chrono::steady_clock::time_point(
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     Until.time_since_epoch() - SteadyClock::duration(Ahead.load()))));
  (void)Guard.release();
}

} // namespace marigold::platform
