#pragma once

// The owners of the system's handles on the Win32 side of the seam: one traits type for each
// kind of handle and the call that lets it go. An open file is platform::FileHandle's
// (platform/Files.h).

#include "base/UniqueResource.h"

#include <windows.h>

namespace marigold::platform {

// A kind of handle whose absence is null and that Release lets go.
template <class V, auto Release> struct NullHandleTraits {
  using Value = V;
  static Value Invalid() noexcept { return nullptr; }
  static void Close(Value Handle) noexcept { Release(Handle); }
};
template <class V, auto Release>
using UniqueNullHandle = marigold::UniqueResource<NullHandleTraits<V, Release>>;

// Processes, threads, events, mutexes.
using UniqueKernelHandle = UniqueNullHandle<HANDLE, &::CloseHandle>;

// A directory search (FindFirstFileW), whose absence is INVALID_HANDLE_VALUE.
struct FindHandleTraits {
  using Value = HANDLE;
  static Value Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Value Find) noexcept { ::FindClose(Find); }
};
using UniqueFindHandle = marigold::UniqueResource<FindHandleTraits>;

// Memory the system allocated for the caller with LocalAlloc (FormatMessageW's buffer,
// CommandLineToArgvW's words).
template <class T> using UniqueLocalMemory = UniqueNullHandle<T*, &::LocalFree>;

// A reference to a loaded module (GetModuleHandleExW without
// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, LoadLibraryW).
using UniqueModule = UniqueNullHandle<HMODULE, &::FreeLibrary>;

// A mutex this thread holds (its wait succeeded): released when the owner goes. The mutex's own
// handle has an owner of its own, which must outlive this one.
using MutexHold = UniqueNullHandle<HANDLE, &::ReleaseMutex>;

// A GDI object made by the caller (fonts, brushes, pens), deleted when the owner goes; it must
// not be selected into a device context then.
template <class T> using UniqueGdiObject = UniqueNullHandle<T, &::DeleteObject>;

// The screen's device context (GetDC(nullptr)).
using UniqueScreenContext =
    UniqueNullHandle<HDC, +[](HDC Context) { ::ReleaseDC(nullptr, Context); }>;

// A window the caller created.
using UniqueWindow = UniqueNullHandle<HWND, &::DestroyWindow>;

} // namespace marigold::platform
