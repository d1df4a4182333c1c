#include "platform/Threads.h"

#include "platform/Error.h"
#include "platform/win32/Handles.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace marigold::platform {
namespace {

// What a thread is started with: its work, and the reference to this module that keeps the code
// in memory while it runs.
struct ThreadStart {
  std::function<void()> Work;
  UniqueModule Module;
};

DWORD WINAPI RunDetached(void* Parameter) {
  HMODULE Module = nullptr;
  {
    const std::unique_ptr<ThreadStart> Start(static_cast<ThreadStart*>(Parameter));
    try {
      Start->Work();
    } catch (...) { // a thread of ours never ends the host
    }
    Module = Start->Module.release();
  }
  // Lets go of the module and ends the thread in one step: the code after it may be gone.
  FreeLibraryAndExitThread(Module, 0);
}

} // namespace

std::error_code StartDetachedThread(std::function<void()> Work) {
  HMODULE Module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&RunDetached), &Module))
    return LastError();
  auto Start = std::make_unique<ThreadStart>(ThreadStart{std::move(Work), UniqueModule(Module)});
  // Nothing waits for the thread: its handle goes at once.
  const UniqueKernelHandle Thread(CreateThread(nullptr, 0, RunDetached, Start.get(), 0, nullptr));
  if (!Thread)
    return LastError();
  (void)Start.release(); // the thread's own now
  return {};
}

int32_t ProcessorCount() noexcept {
  SYSTEM_INFO Info{};
  GetSystemInfo(&Info);
  return std::max<int32_t>(1, static_cast<int32_t>(Info.dwNumberOfProcessors));
}

} // namespace marigold::platform
