#pragma once

// Earlier contents of a settings file, kept in the user's own folder as plain files that a person
// can open without the plug-in: "<state>\versions\<file name> <key>\2026-12-13 22.41.07
// 登録前.txt".

#include "platform/Locale.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace marigold {

// Why a version was kept; its word is part of the file's name.
enum class VersionWhy : uint8_t { BeforeRegistration, BeforeRepair, BeforeRestore, Changed };
[[nodiscard]] std::u16string_view VersionWhyWord(VersionWhy Why);

// The limits for one settings file: the newest VersionsAlwaysKept survive every cap.
inline constexpr uint64_t VersionFileLimit = 1 << 20;
inline constexpr uint64_t VersionBytesLimit = 2 << 20;
inline constexpr size_t VersionCountLimit = 50;
inline constexpr size_t VersionsAlwaysKept = 5;

struct TVersion {
  std::u16string Path;
  platform::LocalTime When;
  VersionWhy Why{};
  uint64_t Size = 0;
};

struct TKeepResult {
  enum TOutcome : uint8_t {
    Kept,
    Unchanged, // the newest version holds these bytes already
    TooLarge,  // over VersionFileLimit: not kept
    Failed,    // Error says why; nothing half-written is left under a version's name
  } Outcome = Failed;
  std::u16string Path; // the version that holds the bytes, where one does
  std::error_code Error;
};

// The folder of SettingsPath's versions under StateFolder.
[[nodiscard]] std::u16string VersionsFolder(std::u16string_view SettingsPath,
                                            std::u16string_view StateFolder);

// Keeps Bytes as the newest version of SettingsPath, written whole under a temporary name and
// then renamed, and thins the older ones: all of the last day, then one a day for 30 days, then
// one a week, at most VersionCountLimit and VersionBytesLimit. Never throws.
[[nodiscard]] TKeepResult KeepVersion(std::u16string_view SettingsPath, std::string_view Bytes,
                                      VersionWhy Why, std::u16string_view StateFolder,
                                      const platform::LocalTime& Now);

// SettingsPath's versions, the newest first; none where there is no folder. A listing the
// system refuses throws the load error.
[[nodiscard]] std::vector<TVersion> ListVersions(std::u16string_view SettingsPath,
                                                 std::u16string_view StateFolder);

} // namespace marigold
