#include "SlowShare.h"

#include "Interpose.h"

#include <atomic>
#include <cwchar>
#include <string>
#include <string_view>

namespace host {
namespace {

std::atomic<DWORD> Delay{0};
std::atomic<int> Begun{0}, Answered{0};

// Open unless held: manual reset, so that every waiting look-up goes on when it opens.
HANDLE Gate() {
  static const HANDLE Event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  return Event;
}

bool Under(std::wstring_view Path, std::wstring_view Root) {
  return StartsWithNoCase(Path, Root) && (Path.size() == Root.size() || Path[Root.size()] == L'\\');
}

// The length of the slow root Path lies under; 0 when none.
size_t SlowRootLength(std::wstring_view Path) {
  for (const std::wstring_view Root : {SlowShareRoot, SlowDriveRoot, SlowFolderRoot})
    if (Under(Path, Root))
      return Root.size();
  return 0;
}

// The short form of a path in the long one ('\\?\C:\x', '\\?\UNC\server\share\x').
std::wstring ShortForm(std::wstring_view Path) {
  if (StartsWithNoCase(Path, L"\\\\?\\UNC\\"))
    return L"\\\\" + std::wstring(Path.substr(8));
  if (Path.starts_with(L"\\\\?\\"))
    return std::wstring(Path.substr(4));
  return std::wstring(Path);
}

DWORD RealGetFileAttributesW(LPCWSTR Name) {
  static const auto Real = RealKernel32<decltype(GetFileAttributesW)>("GetFileAttributesW");
  return Real(Name);
}

DWORD Failed(DWORD Error) {
  SetLastError(Error);
  return INVALID_FILE_ATTRIBUTES;
}

// The error n of a path under Root\<n>.
DWORD ErrorUnder(const std::wstring& Path, std::wstring_view Root) {
  return static_cast<DWORD>(std::wcstoul(Path.c_str() + Root.size() + 1, nullptr, 10));
}

// What keeps a slow look-up: the gate, then the delay.
void Wait() {
  ++Begun;
  WaitForSingleObject(Gate(), INFINITE);
  Sleep(Delay);
}

DWORD WINAPI SlowGetFileAttributesW(LPCWSTR Name) {
  const std::wstring_view Given = Name ? Name : L"";
  const bool LongForm = Given.starts_with(L"\\\\?\\");
  if (!LongForm && Given.size() >= MAX_PATH)
    return Failed(ERROR_PATH_NOT_FOUND);
  const std::wstring Path = ShortForm(Given);
  if (Under(Path, FailingShareRoot))
    return Failed(ErrorUnder(Path, FailingShareRoot));
  if (Under(Path, SlowFailingRoot)) {
    Wait();
    ++Answered;
    return Failed(ErrorUnder(Path, SlowFailingRoot));
  }
  const size_t Root = SlowRootLength(Path);
  if (Root == 0)
    return RealGetFileAttributesW(Name);
  Wait();
  const std::wstring Mapped =
      (LongForm ? L"\\\\?\\" : L"") + std::wstring(SlowShareFolder) + Path.substr(Root);
  const DWORD Attributes = RealGetFileAttributesW(Mapped.c_str());
  ++Answered;
  return Attributes;
}

} // namespace

bool InterposeSlowShare(HMODULE Module, DWORD DelayMs) {
  Delay = DelayMs;
  return InterposeImport(Module, "GetFileAttributesW",
                         reinterpret_cast<const void*>(&SlowGetFileAttributesW));
}

void HoldSlowShare() {
  ResetEvent(Gate());
}
void ReleaseSlowShare() {
  SetEvent(Gate());
}

int SlowLookupsBegun() {
  return Begun;
}
int SlowLookupsAnswered() {
  return Answered;
}

} // namespace host
