# 64-bit Windows build of the same sources: the twin the Windows-side tests always run under
# wine64, also where Wine cannot execute 32-bit programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The thread model: the posix one links winpthreads into whatever uses the standard library,
# which the plug-in must not carry (a TLS index it never frees, SuspendThread and
# SetThreadContext). A tree without the tests (MARIGOLD_TESTS OFF: the shipped DLL, and the DLL
# a test tree builds in a tree of its own) uses the win32 model; the tests need std::mutex.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MARIGOLD_TESTS)
if(DEFINED MARIGOLD_TESTS AND NOT MARIGOLD_TESTS)
  set(MARIGOLD_THREAD_MODEL win32)
else()
  set(MARIGOLD_THREAD_MODEL posix)
endif()
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-${MARIGOLD_THREAD_MODEL})
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-${MARIGOLD_THREAD_MODEL})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
