#pragma once

// Work that the editor's thread waits for without ceasing to answer its windows: the file system
// or the network may take far longer than Windows lets a window go unanswered.

#include <cstdint>
#include <functional>
#include <memory>

namespace marigold::platform {

inline constexpr uint32_t WaitWithoutBound = 0xFFFFFFFF;

// Hands a piece of work to a thread that is already running; false when it cannot take it.
using WorkStarter = std::function<bool(std::function<void()>)>;

// Work running on a thread of its own (a detached thread, see Threads.h), or on one that Start
// hands it to, and the wait for its end. Work must own everything it uses and must not throw: it
// may go on after every wait has given up and this object is gone. Where no thread takes it, Work
// runs at once, here.
class BackgroundWork {
public:
  explicit BackgroundWork(std::function<void()> Work, const WorkStarter& Start = {});
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
  ~BackgroundWork();

  // Waits until Work has returned or TimeoutMs has passed (WaitWithoutBound: no bound). Meanwhile
  // the messages other threads send to this thread's windows are answered, and Windows never
  // takes the thread for hung; no input and no posted message is taken, so no second command can
  // start inside the wait. True once Work has returned.
  [[nodiscard]] bool WaitAnswering(uint32_t TimeoutMs);

private:
  struct State;
  std::shared_ptr<State> FState;
};

} // namespace marigold::platform
