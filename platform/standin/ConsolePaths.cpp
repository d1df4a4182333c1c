/*
 * Converts console paths between native and Windows form; a non-empty MARIGOLD_DRIVE_ROOT moves
 * the drive root, so PrepareConsolePaths must run before any path is mapped.
 */
#include "platform/ConsolePaths.h"

#include "base/Unicode.h"
#include "platform/standin/FilesStandIn.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace marigold::platform {

void PrepareConsolePaths() {
  if (const char* Root = std::getenv("MARIGOLD_DRIVE_ROOT"); Root && *Root)
    standin::SetDriveRoot(Root);
}

// A filesystem error gives the argument back unchanged; a path under the drive root comes back in
// Windows form, any other relative to the current folder with backslashes, such as '..\x'.
std::u16string ArgumentPath(std::u16string_view Argument) {
  std::error_code Error;
  const std::filesystem::path Native =
      std::filesystem::absolute(marigold::ToUtf8(Argument), Error).lexically_normal();
  if (Error)
    return std::u16string(Argument);
  if (std::u16string Windows = standin::WindowsPath(Native.string()); !Windows.empty())
    return Windows;
  const std::filesystem::path Current = std::filesystem::current_path(Error);
  if (Error)
    return std::u16string(Argument);
  std::string Relative = Native.lexically_relative(Current).string();
  std::replace(Relative.begin(), Relative.end(), '/', '\\');
  return marigold::FromUtf8(Relative);
}

// The folder holding Path, ending in a backslash; empty on error or outside the drive root.
std::u16string WindowsFolderOf(std::u16string_view Path) {
  std::error_code Error;
  const std::filesystem::path Folder =
      std::filesystem::weakly_canonical(std::filesystem::absolute(standin::NativePath(Path)), Error)
          .parent_path();
  if (Error)
    return {};
  std::u16string Windows = standin::WindowsPath(Folder.string());
  if (!Windows.empty() && Windows.back() != u'\\')
    Windows += u'\\';
  return Windows;
}

} // namespace marigold::platform
