#pragma once

// Shell folders, the system version, environment values and long path names. The native
// stand-in scripts them all (platform/standin/ShellStandIn.h).

#include "platform/Error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace marigold::platform {

// SHGetSpecialFolderPathW for this CSIDL without creating the folder: the text up to the first
// NUL (at most 261 units); the system's error when the platform reports failure.
[[nodiscard]] Result<std::u16string> ShellFolderPath(int32_t Csidl);

struct VersionNumbers {
  uint32_t Major = 0;
  uint32_t Minor = 0;
  uint32_t Build = 0;
};
// GetVersionExW with the 276-byte record.
[[nodiscard]] Result<VersionNumbers> QueryVersionNumbers();

// GetEnvironmentVariableW: the process's value of Name; empty when it is not set (a value, not a
// failure: Windows tells the two apart by no more than an error number).
[[nodiscard]] std::u16string EnvironmentValue(std::u16string_view Name);

// GetLongPathNameW: Path with its 8.3 short names replaced by the long ones; the system's error
// when Path does not exist or cannot be read. Touches the disk of the path.
[[nodiscard]] Result<std::u16string> LongPathName(std::u16string_view Path);

// Windows' policy to keep no history of recent documents: a non-zero DWORD NoRecentDocsHistory
// under Software\Microsoft\Windows\CurrentVersion\Policies\Explorer, of HKCU or of HKLM (the
// 64-bit view). A key or value that is missing or unreadable sets nothing.
[[nodiscard]] bool RecentDocsHistoryForbidden();

} // namespace marigold::platform
