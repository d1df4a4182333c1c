/*
 * Answers shell queries from scripted state: special folders by CSIDL, the version numbers,
 * environment values, the recent-documents policy, and long names for short ones. The state is one
 * function-local static, which ResetShell rebuilds with the default folders and version.
 * LongPathName is the only query that looks at the disk, through NativePath.
 */
#include "platform/Shell.h"
#include "platform/standin/FilesStandIn.h"
#include "platform/standin/ShellStandIn.h"

#include "base/Unicode.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace marigold::platform::standin {
namespace {

struct ShellState {
  // These are the three defaults ShellStandIn.h lists; any other CSIDL is unknown until
  // SetShellFolder adds it.
  std::map<int32_t, std::u16string> Folders{{0x26, u"C:\\Program Files"},
                                            {0x1A, u"C:\\Users\\u\\AppData\\Roaming"},
                                            {0x1C, u"C:\\Users\\u\\AppData\\Local"}};
  std::optional<VersionNumbers> Version = VersionNumbers{6, 1, 7601};
  // By name upper-cased: Windows compares variable names without case.
  std::map<std::u16string, std::u16string, std::less<>> Environment;
  std::vector<std::pair<std::u16string, std::u16string>> ShortNames;
  bool RecentDocsHistoryForbidden = false;
};

ShellState& TheShell() {
  static ShellState S;
  return S;
}

// Path begins with the folder Short, as Windows compares names (ASCII letters only).
bool StartsWithFolder(std::u16string_view Path, std::u16string_view Short) {
  // For example, Short 'C:\AB' matches 'c:\ab' and 'c:\ab\x' but not 'c:\abc', because the
  // character after the prefix must be '\' or nothing.
  return Path.size() >= Short.size() &&
         std::equal(
             Short.begin(), Short.end(), Path.begin(),
             [](char16_t A, char16_t B) { return AsciiUppercase(A) == AsciiUppercase(B); }) &&
         (Path.size() == Short.size() || Path[Short.size()] == u'\\');
}

} // namespace

void SetShellFolder(int32_t Csidl, std::u16string Path) {
  TheShell().Folders[Csidl] = std::move(Path);
}
void SetVersionNumbers(std::optional<VersionNumbers> Version) {
  TheShell().Version = Version;
}
void SetEnvironmentValue(std::u16string Name, std::u16string Value) {
  // Erasing on an empty value makes EnvironmentValue answer an empty string, the same as for a
  // name that was never set.
  if (Value.empty())
    TheShell().Environment.erase(AsciiUppercase(Name));
  else
    TheShell().Environment[AsciiUppercase(Name)] = std::move(Value);
}
void SetShortName(std::u16string Short, std::u16string Long) {
  // Entries are appended in order, so when several of them match a path, the earliest one
  // registered is used.
  TheShell().ShortNames.emplace_back(std::move(Short), std::move(Long));
}
void SetRecentDocsHistoryForbidden(bool Forbidden) {
  TheShell().RecentDocsHistoryForbidden = Forbidden;
}
void ResetShell() {
  TheShell() = ShellState{};
}

} // namespace marigold::platform::standin

namespace marigold::platform {

// What SHGetSpecialFolderPathW and GetVersionExW answer for what they do not know.
Result<std::u16string> ShellFolderPath(int32_t Csidl) {
  auto& S = standin::TheShell();
  auto Found = S.Folders.find(Csidl);
  if (Found == S.Folders.end())
    return WindowsErrorCode(WindowsError::FileNotFound);
  return Found->second;
}

Result<VersionNumbers> QueryVersionNumbers() {
  auto& S = standin::TheShell();
  if (!S.Version)
    return WindowsErrorCode(WindowsError::InvalidParameter);
  return *S.Version;
}

bool RecentDocsHistoryForbidden() {
  return standin::TheShell().RecentDocsHistoryForbidden;
}

std::u16string EnvironmentValue(std::u16string_view Name) {
  auto& S = standin::TheShell();
  auto Found = S.Environment.find(AsciiUppercase(Name));
  return Found == S.Environment.end() ? std::u16string() : Found->second;
}

Result<std::u16string> LongPathName(std::u16string_view Path) {
  std::u16string Long(Path);
  for (const auto& [Short, Folder] : standin::TheShell().ShortNames)
    if (standin::StartsWithFolder(Path, Short)) {
      // Only the prefix is replaced: with Short 'C:\AB' and Long 'C:\Long', 'C:\ab\x.txt' becomes
      // 'C:\Long\x.txt'.
      Long = Folder + std::u16string(Path.substr(Short.size()));
      break;
    }
  // The error_code overload keeps exists from throwing; a path it cannot check counts as missing,
  // and FileNotFound is answered either way.
  std::error_code Missing;
  if (!std::filesystem::exists(standin::NativePath(Long), Missing))
    return WindowsErrorCode(WindowsError::FileNotFound);
  return Long;
}

} // namespace marigold::platform
