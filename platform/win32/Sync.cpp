#include "platform/Sync.h"

#include <windows.h>

#include <algorithm>

namespace marigold::platform {

SteadyClock::time_point SteadyClock::now() noexcept {
  static const int64_t Frequency = [] {
    LARGE_INTEGER Value{};
    QueryPerformanceFrequency(&Value); // never fails from Windows XP on
    return static_cast<int64_t>(Value.QuadPart);
  }();
  LARGE_INTEGER Count{};
  QueryPerformanceCounter(&Count);
  // Whole seconds and the rest apart, so that the product does not overflow.
  const int64_t Seconds = Count.QuadPart / Frequency, Rest = Count.QuadPart % Frequency;
  return time_point(duration(Seconds * 1'000'000'000 + Rest * 1'000'000'000 / Frequency));
}

struct ThreadLock::State {
  SRWLOCK Lock = SRWLOCK_INIT;
};

ThreadLock::ThreadLock() : FState(std::make_unique<State>()) {}
ThreadLock::~ThreadLock() = default;

void ThreadLock::Lock() noexcept {
  AcquireSRWLockExclusive(&FState->Lock);
}
void ThreadLock::Unlock() noexcept {
  ReleaseSRWLockExclusive(&FState->Lock);
}

struct ThreadSignal::State {
  CONDITION_VARIABLE Variable = CONDITION_VARIABLE_INIT;
};

ThreadSignal::ThreadSignal() : FState(std::make_unique<State>()) {}
ThreadSignal::~ThreadSignal() = default;

void ThreadSignal::NotifyOne() noexcept {
  WakeConditionVariable(&FState->Variable);
}
void ThreadSignal::NotifyAll() noexcept {
  WakeAllConditionVariable(&FState->Variable);
}

void ThreadSignal::Wait(LockHeld& Held) noexcept {
  SleepConditionVariableSRW(&FState->Variable, &Held.Owner().FState->Lock, INFINITE, 0);
}

void ThreadSignal::WaitUntil(LockHeld& Held, SteadyClock::time_point Until) noexcept {
  const auto Left = Until - SteadyClock::now();
  if (Left <= SteadyClock::duration::zero())
    return;
  // Rounded up: a wait that ends a little early only costs one more turn of the caller's loop.
  const auto Ms = std::chrono::ceil<std::chrono::milliseconds>(Left).count();
  SleepConditionVariableSRW(&FState->Variable, &Held.Owner().FState->Lock,
                            static_cast<DWORD>(std::min<int64_t>(Ms, INFINITE - 1)), 0);
}

} // namespace marigold::platform
