/*
 * Runs work in the background and lets the caller wait for it, with or without a timeout, through
 * a mutex, a condition variable and a done flag shared with the running lambda.
 */
#include "platform/Wait.h"

#include "platform/Error.h"
#include "platform/Threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace marigold::platform {

// No windows here: the wait is a plain one.
struct BackgroundWork::State {
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Done = false;
};

BackgroundWork::BackgroundWork(std::function<void()> Work, const WorkStarter& Start)
    : FState(std::make_shared<State>()) {
  // Run holds its own reference to State, so the flag outlives this object if it is destroyed
  // first. Work is copied rather than moved, so it is still here to run inline if no thread
  // starts.
  auto Run = [State = FState, Work]() mutable {
    Work();
    const std::lock_guard Lock(State->Mutex);
    State->Done = true;
    State->Changed.notify_all();
  };
  if (Start && Start(Run))
    return;
  if (Succeeded(StartDetachedThread(std::move(Run))))
    return;
  // With no thread, the work runs here, and dropping FState makes WaitAnswering answer true at
  // once.
  Work();
  FState.reset();
}

BackgroundWork::~BackgroundWork() = default;

bool BackgroundWork::WaitAnswering(uint32_t TimeoutMs) {
  if (!FState)
    return true;
  std::unique_lock Lock(FState->Mutex);
  if (TimeoutMs == WaitWithoutBound) {
    FState->Changed.wait(Lock, [this] { return FState->Done; });
    return true;
  }
  return FState->Changed.wait_for(Lock, std::chrono::milliseconds(TimeoutMs),
                                  [this] { return FState->Done; });
}

} // namespace marigold::platform
