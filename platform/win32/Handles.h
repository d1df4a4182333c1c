#pragma once

// The owners of the system's handles on the Win32 side of the seam: one traits type for each
// kind of handle and the call that lets it go. An open file is platform::FileHandle's
// (platform/Files.h).

#include "base/UniqueResource.h"

#include <windows.h>

namespace marigold::platform {

// A handle whose absence is null: processes, threads, events, mutexes.
struct KernelHandleTraits {
  using Value = HANDLE;
  static Value Invalid() noexcept { return nullptr; }
  static void Close(Value Handle) noexcept { ::CloseHandle(Handle); }
};
using UniqueKernelHandle = marigold::UniqueResource<KernelHandleTraits>;

// A directory search (FindFirstFileW).
struct FindHandleTraits {
  using Value = HANDLE;
  static Value Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Value Find) noexcept { ::FindClose(Find); }
};
using UniqueFindHandle = marigold::UniqueResource<FindHandleTraits>;

// Memory the system allocated for the caller with LocalAlloc (FormatMessageW's buffer,
// CommandLineToArgvW's words).
template <class T> struct LocalMemoryTraits {
  using Value = T*;
  static Value Invalid() noexcept { return nullptr; }
  static void Close(Value Memory) noexcept { ::LocalFree(Memory); }
};
template <class T> using UniqueLocalMemory = marigold::UniqueResource<LocalMemoryTraits<T>>;

// A reference to a loaded module (GetModuleHandleExW without
// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, LoadLibraryW).
struct ModuleTraits {
  using Value = HMODULE;
  static Value Invalid() noexcept { return nullptr; }
  static void Close(Value Module) noexcept { ::FreeLibrary(Module); }
};
using UniqueModule = marigold::UniqueResource<ModuleTraits>;

// A mutex this thread holds (its wait succeeded): released when the owner goes. The mutex's own
// handle has an owner of its own, which must outlive this one.
struct MutexHoldTraits {
  using Value = HANDLE;
  static Value Invalid() noexcept { return nullptr; }
  static void Close(Value Mutex) noexcept { ::ReleaseMutex(Mutex); }
};
using MutexHold = marigold::UniqueResource<MutexHoldTraits>;

// A GDI object made by the caller (fonts, brushes, pens), deleted when the owner goes; it must
// not be selected into a device context then.
template <class T> struct GdiObjectTraits {
  using Value = T;
  static Value Invalid() noexcept { return nullptr; }
  static void Close(Value Object) noexcept { ::DeleteObject(Object); }
};
template <class T> using UniqueGdiObject = marigold::UniqueResource<GdiObjectTraits<T>>;

// The screen's device context (GetDC(nullptr)).
struct ScreenContextTraits {
  using Value = HDC;
  static Value Invalid() noexcept { return nullptr; }
  static void Close(Value Context) noexcept { ::ReleaseDC(nullptr, Context); }
};
using UniqueScreenContext = marigold::UniqueResource<ScreenContextTraits>;

// A window the caller created.
struct WindowTraits {
  using Value = HWND;
  static Value Invalid() noexcept { return nullptr; }
  static void Close(Value Window) noexcept { ::DestroyWindow(Window); }
};
using UniqueWindow = marigold::UniqueResource<WindowTraits>;

} // namespace marigold::platform
