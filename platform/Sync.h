#pragma once

// Locks, waits and a steady clock for the threads of this process. On Windows they are the
// system's own (SRWLOCK, CONDITION_VARIABLE, QueryPerformanceCounter): a plug-in carries no
// thread layer of its own, whose per-process state a host that reloads plug-ins would leak.

#include <chrono>
#include <cstdint>
#include <memory>

namespace marigold::platform {

// A clock that never goes back, whatever is done to the system's time.
struct SteadyClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<SteadyClock>;
  static constexpr bool is_steady = true;
  [[nodiscard]] static time_point now() noexcept;
};

// A lock for threads of this process; not reentrant.
class ThreadLock {
public:
  ThreadLock();
  ThreadLock(const ThreadLock&) = delete;
  ThreadLock& operator=(const ThreadLock&) = delete;
  ~ThreadLock();

  void Lock() noexcept;
  void Unlock() noexcept;

private:
  friend class ThreadSignal;
  struct State;
  std::unique_ptr<State> FState;
};

// Holds a ThreadLock while it lives.
class LockHeld {
public:
  explicit LockHeld(ThreadLock& Lock) noexcept : FLock(Lock) { FLock.Lock(); }
  LockHeld(const LockHeld&) = delete;
  LockHeld& operator=(const LockHeld&) = delete;
  ~LockHeld() { FLock.Unlock(); }
  [[nodiscard]] ThreadLock& Owner() const noexcept { return FLock; }

private:
  ThreadLock& FLock;
};

// Lets go of a held lock while it lives (around a call that may block) and takes it again when
// it goes, also when an exception passes.
class LockReleased {
public:
  explicit LockReleased(LockHeld& Held) noexcept : FLock(Held.Owner()) { FLock.Unlock(); }
  LockReleased(const LockReleased&) = delete;
  LockReleased& operator=(const LockReleased&) = delete;
  ~LockReleased() { FLock.Lock(); }

private:
  ThreadLock& FLock;
};

// Threads that wait for a change made under a ThreadLock (a condition variable). A wait may end
// without a notification: the waiter tests its condition again.
class ThreadSignal {
public:
  ThreadSignal();
  ThreadSignal(const ThreadSignal&) = delete;
  ThreadSignal& operator=(const ThreadSignal&) = delete;
  ~ThreadSignal();

  void NotifyOne() noexcept;
  void NotifyAll() noexcept;
  // Lets go of Held's lock while it waits, and takes it again before it returns.
  void Wait(LockHeld& Held) noexcept;
  // As Wait, until Until at most.
  void WaitUntil(LockHeld& Held, SteadyClock::time_point Until) noexcept;

private:
  struct State;
  std::unique_ptr<State> FState;
};

} // namespace marigold::platform
