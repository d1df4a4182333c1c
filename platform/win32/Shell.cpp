/*
 * Reads shell and system facts: a special folder's path, the version numbers, whether Explorer's
 * policy forbids a recent-documents history, an environment variable and a path's long form. The
 * last two hand GrowingText a lambda that fills a buffer of the size it is given.
 */
#include "platform/Shell.h"
#include "base/WideText.h"
#include "platform/win32/GrowingText.h"

#include <windows.h>

#include <shlobj.h>

namespace marigold::platform {

Result<std::u16string> ShellFolderPath(int32_t Csidl) {
  wchar_t Buffer[MAX_PATH + 2] = {};
  if (!SHGetSpecialFolderPathW(nullptr, Buffer, Csidl, FALSE))
    return LastError();
  // Terminated by hand, so the conversion below stops inside the buffer even when the call filled
  // it.
  Buffer[MAX_PATH + 1] = L'\0';
  return std::u16string(marigold::AsUtf16(Buffer));
}

Result<VersionNumbers> QueryVersionNumbers() {
  OSVERSIONINFOW Info{};
  static_assert(sizeof(Info) == 276);
  Info.dwOSVersionInfoSize = sizeof(Info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&Info))
    return LastError();
#pragma GCC diagnostic pop
  return VersionNumbers{Info.dwMajorVersion, Info.dwMinorVersion, Info.dwBuildNumber};
}

bool RecentDocsHistoryForbidden() {
  // Either the user's or the machine's policy forbids the history; a missing key or value counts
  // as allowed.
  for (HKEY Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY Key = nullptr;
    if (RegOpenKeyExW(Root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &Key) != ERROR_SUCCESS)
      continue;
    DWORD Value = 0, Type = 0, Size = sizeof(Value);
    const LSTATUS Status = RegQueryValueExW(Key, L"NoRecentDocsHistory", nullptr, &Type,
                                            reinterpret_cast<BYTE*>(&Value), &Size);
    RegCloseKey(Key);
    // Only a nonzero four-byte REG_DWORD forbids; another type or size is passed over.
    if (Status == ERROR_SUCCESS && Type == REG_DWORD && Size == sizeof(Value) && Value != 0)
      return true;
  }
  return false;
}

std::u16string EnvironmentValue(std::u16string_view Name) {
  const std::wstring Wide = marigold::ToWide(Name);
  const auto Value = GrowingText([&](wchar_t* Buffer, DWORD Size) {
    return GetEnvironmentVariableW(Wide.c_str(), Buffer, Size);
  });
  // Without a value from GrowingText the answer is empty, like a variable set to nothing.
  return Value ? *Value : std::u16string();
}

Result<std::u16string> LongPathName(std::u16string_view Path) {
  const std::wstring Wide = marigold::ToWide(Path);
  return GrowingText(
      [&](wchar_t* Buffer, DWORD Size) { return GetLongPathNameW(Wide.c_str(), Buffer, Size); });
}

} // namespace marigold::platform
