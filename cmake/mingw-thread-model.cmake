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
