#include "platform/Wait.h"

#include "platform/Error.h"
#include "platform/Threads.h"
#include "platform/win32/Handles.h"

#include <windows.h>

#include <algorithm>

namespace marigold::platform {

// Shared by the waiter and the thread: whichever lets go last closes the event.
struct BackgroundWork::State {
  UniqueKernelHandle Done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

BackgroundWork::BackgroundWork(std::function<void()> Work, const WorkStarter& Start)
    : FState(std::make_shared<State>()) {
  auto Run = [State = FState, Work]() mutable {
    Work();
    SetEvent(State->Done.get());
  };
  if (FState->Done && Start && Start(Run))
    return;
  if (FState->Done && Succeeded(StartDetachedThread(std::move(Run))))
    return;
  Work(); // no event or no thread: done here, so every wait answers at once
  FState.reset();
}

BackgroundWork::~BackgroundWork() = default;

bool BackgroundWork::WaitAnswering(uint32_t TimeoutMs) {
  if (!FState)
    return true;
  // Each slice ends with a look at the queue: a thread that looks at least this often is never
  // shown as not responding.
  constexpr DWORD Slice = 250;
  const ULONGLONG Start = GetTickCount64();
  const HANDLE Done = FState->Done.get();
  for (;;) {
    DWORD Wait = Slice;
    if (TimeoutMs != WaitWithoutBound) {
      const ULONGLONG Elapsed = GetTickCount64() - Start;
      if (Elapsed >= TimeoutMs)
        return WaitForSingleObject(Done, 0) == WAIT_OBJECT_0;
      Wait = static_cast<DWORD>(std::min<ULONGLONG>(Slice, TimeoutMs - Elapsed));
    }
    const DWORD Woken = MsgWaitForMultipleObjectsEx(1, &Done, Wait, QS_SENDMESSAGE, 0);
    if (Woken == WAIT_OBJECT_0)
      return true;
    if (Woken == WAIT_FAILED)
      return WaitForSingleObject(Done, TimeoutMs == WaitWithoutBound ? INFINITE : 0) ==
             WAIT_OBJECT_0;
    // Dispatches the messages sent from other threads, and only those.
    MSG Message;
    (void)PeekMessageW(&Message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

} // namespace marigold::platform
