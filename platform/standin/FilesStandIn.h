#pragma once

// The native stand-in's file system: Windows paths mapped onto a real folder, and a hook that
// lets tests make single steps of the file calls fail.

#include "platform/WindowsErrors.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marigold::platform::standin {

// Folder that stands for the roots of all drives and shares. 'C:\a\b' maps to <root>/C/a/b,
// '\a' to <root>/C/a, '\\srv\share\x' to <root>/UNC/srv/share/x; relative paths stay
// relative to the current directory. Names are case-sensitive here, unlike on Windows. As for
// Win32 calls without the long-path prefix, a path of 260 or more units reaches nothing.
// Wildcards in a search follow fnmatch ('*.*' needs a dot), and the smallest match wins.
void SetDriveRoot(std::string Root);
// The native path for a Windows path; '\' becomes '/'.
// NativePath(u"d:\\x\\y.txt") == Root + "/D/x/y.txt"
std::string NativePath(std::u16string_view Path);
// The Windows path of a native path under the root; empty for one outside it.
std::u16string WindowsPath(const std::string& Native);

enum class FileStep {
  OpenForReading,
  Read,
  CreateNew,
  OpenForRewriting,
  Write,
  Flush,
  Replace,
  Move,
  Remove,          // RemoveFile
  OpenForDeleting, // CheckReplaceable
  List             // FindEntries
};
// Called before each step of the file calls with the native path concerned; answering a Windows
// error number makes the step fail with it (a failing Write still writes half of its bytes), 0 lets
// it go ahead.
using FileStepHook = std::function<int(FileStep Step, const std::string& NativePath)>;
void SetFileStepHook(FileStepHook Hook);
// What the system answers where Step fails for no reason of its own: a full disk for a write, a
// device that stops answering for the rest.
constexpr int UsualError(FileStep Step) {
  return Step == FileStep::Write ? WindowsError::DiskFull : WindowsError::GenFailure;
}

// Called before each attribute look-up (FileAttributes) with the native path, on the thread that
// looks up; it may block, as a share that is offline does. The look-up then answers as Windows
// does for a share: BadNetPath where <root>/UNC has no folder of the server (Windows cannot tell a
// server that does not exist from one it cannot reach), BadNetName where the server's folder has
// none of the share.
using LookupHook = std::function<void(const std::string& NativePath)>;
void SetLookupHook(LookupHook Hook);

// Documented behaviours of Windows that POSIX (and Wine) do not show, for the stand-in to show
// one at a time. Their failures carry the Windows error numbers.
enum class WindowsBehaviour : uint8_t {
  LinkEntryDescribesLink,   // FindFirstEntry on a symbolic link: size 0, the reparse-point bit
  ReplaceLeavesReplacement, // ReplaceFileWith: UnableToMoveReplacement, both keep their names
  ReplaceMovesTargetAway,   // ReplaceFileWith: UnableToMoveReplacement2, Target moved to Backup,
                            // Replacement left
  ReplaceUnsupported,       // ReplaceFileWith: NotSupported, nothing touched
  AttributeLookupRefused,   // FileAttributes of anything that exists: AccessDenied
  FolderForbidsDeleting,    // files may be made and written, not deleted or renamed by name:
                            // RemoveFile, MoveFileTo, RenameFile, ReplaceFileWith and
                            // CheckReplaceable answer AccessDenied; DiscardFile works
};
void ShowWindowsBehaviour(std::optional<WindowsBehaviour> Behaviour);

// Clears the hooks and the Windows behaviour; the drive root stays.
void ResetFiles();

} // namespace marigold::platform::standin
