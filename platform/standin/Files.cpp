/*
 * Emulates the Windows file calls on POSIX for tests: Windows paths map to folders under a drive
 * root, one per drive letter and 'UNC' for shares, and are then served by open, stat and rename.
 * One shared state holds the root, a step hook that scripts failures, a lookup hook and an
 * optional WindowsBehaviour that makes calls answer as certain Windows setups do. Calls map the
 * path through Reachable and consult the hook or behaviour where they use one before touching the
 * disk. Lock files and new files are tracked by descriptor, so closing a handle can delete a held
 * lock file and DiscardFile can find a new file's name.
 */
#include "platform/Files.h"
#include "platform/standin/FilesStandIn.h"

#include "base/LongPath.h"
#include "base/Unicode.h"
#include "base/UniqueResource.h"
#include "platform/Error.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace marigold::platform::standin {
namespace {

// One instance for the process; both descriptor maps are read and written only while LocksGuard is
// held.
struct FilesState {
  std::string Root = (std::filesystem::temp_directory_path() / "marigold-drives").string();
  FileStepHook Hook;
  LookupHook BeforeLookup;
  std::optional<WindowsBehaviour> Behaviour;
  // Lock files held open, by descriptor: no second open while held, deleted when closed.
  std::mutex LocksGuard;
  std::map<int, std::string> HeldLocks;
  // Files made by CreateNewFile and still open, by descriptor: what DiscardFile removes.
  std::map<int, std::string> Created;
};

FilesState& Files() {
  static FilesState S;
  return S;
}

bool IsSeparator(char16_t C) {
  return C == u'\\' || C == u'/';
}

} // namespace

void SetDriveRoot(std::string Root) {
  Files().Root = std::move(Root);
}
void SetFileStepHook(FileStepHook Hook) {
  Files().Hook = std::move(Hook);
}
void SetLookupHook(LookupHook Hook) {
  Files().BeforeLookup = std::move(Hook);
}
void ShowWindowsBehaviour(std::optional<WindowsBehaviour> Behaviour) {
  Files().Behaviour = Behaviour;
}
// Clears the behaviour and both hooks; the root and the two descriptor maps stay as they are.
void ResetFiles() {
  Files().Behaviour.reset();
  Files().Hook = nullptr;
  Files().BeforeLookup = nullptr;
}

// Three shapes map under the root: '\\srv\share\x' to Root/UNC/srv/share/x, 'c:\x' or 'c:x' to
// Root/C/x, and a rooted '\x' to Root/C/x; any other path, relative ones included, only has its
// backslashes turned to '/'.
std::string NativePath(std::u16string_view Path) {
  std::string Prefix;
  if (Path.size() >= 2 && IsSeparator(Path[0]) && IsSeparator(Path[1])) {
    Prefix = Files().Root + "/UNC/";
    Path.remove_prefix(2);
  } else if (Path.size() >= 2 && Path[1] == u':' &&
             ((Path[0] >= u'A' && Path[0] <= u'Z') || (Path[0] >= u'a' && Path[0] <= u'z'))) {
    // Clearing bit 0x20 upper-cases an ASCII letter: 'c' (0x63) becomes 'C' (0x43).
    Prefix = Files().Root + "/" + static_cast<char>(Path[0] & ~0x20);
    Path.remove_prefix(2);
    // A drive-relative 'C:x' gets the slash it lacks, giving Root/C/x rather than Root/Cx.
    if (!Path.empty() && !IsSeparator(Path[0]))
      Prefix += '/';
  } else if (!Path.empty() && IsSeparator(Path[0])) {
    Prefix = Files().Root + "/C";
  }
  std::string Rest = marigold::ToUtf8(Path);
  for (char& C : Rest)
    if (C == '\\')
      C = '/';
  return Prefix + Rest;
}

} // namespace marigold::platform::standin

namespace marigold::platform {
namespace {

using standin::FileStep;
using standin::WindowsBehaviour;

// True only when a test has set exactly this behaviour; an empty optional never compares equal.
bool Shows(WindowsBehaviour Behaviour) {
  return standin::Files().Behaviour == Behaviour;
}

// Win32 calls without the long-path prefix reach at most 259 units; "" reaches nothing here.
// With it ('\\?\C:\...', '\\?\UNC\server\share\...') the path is taken as it is.
std::string Reachable(std::u16string_view Path) {
  if (Path.starts_with(LongPrefix))
    return standin::NativePath(WithoutLongPrefix(Path));
  // An empty result makes later system calls fail with ENOENT, and the creating calls refuse it
  // first as an invalid name.
  return FitsPathField(Path) ? standin::NativePath(Path) : std::string();
}

// What Windows answers for a path on a server that is not there (off the network, or no such
// name: it cannot tell) or on a share its server does not have; 0 for any other path.
int NetworkFailure(const std::string& Native) {
  const std::string Shares = standin::Files().Root + "/UNC/";
  if (!Native.starts_with(Shares))
    return 0;
  const auto Exists = [&](size_t End) {
    std::error_code Error;
    return std::filesystem::is_directory(Native.substr(0, End), Error);
  };
  // For Root/UNC/srv/share/f, Server is the slash after 'srv': Root/UNC/srv must be a folder, then
  // Root/UNC/srv/share. When only the server is named, Server is npos and substr takes the whole
  // path.
  const size_t Server = Native.find('/', Shares.size());
  if (!Exists(Server))
    return WindowsError::BadNetPath;
  if (Server == std::string::npos)
    return 0;
  return Exists(Native.find('/', Server + 1)) ? 0 : WindowsError::BadNetName;
}

// The failure a test scripted for this step, if any.
std::error_code StepFailure(FileStep Step, const std::string& Native) {
  const auto& Hook = standin::Files().Hook;
  // The hook answers a Windows error number, 0 meaning no failure; the read, write and flush steps
  // pass an empty path since a handle carries no name here.
  const int Code = Hook ? Hook(Step, Native) : 0;
  return Code ? WindowsErrorCode(Code) : std::error_code();
}

// Renames and deletions by name where the folder forbids deleting.
std::error_code DeletingRefused() {
  return Shows(WindowsBehaviour::FolderForbidsDeleting)
             ? WindowsErrorCode(WindowsError::AccessDenied)
             : std::error_code();
}

// Characters Windows refuses in the names it creates.
bool IsCreatableName(const std::string& Native) {
  // Only the last component counts, after trailing slashes go: 'Root/C/a?b/' gives 'a?b' and is
  // refused, while such characters in folder names pass. An empty path or one of slashes only
  // leaves no name.
  std::string_view Name(Native);
  while (Name.size() > 1 && Name.back() == '/')
    Name.remove_suffix(1);
  Name.remove_prefix(Name.rfind('/') == std::string_view::npos ? 0 : Name.rfind('/') + 1);
  return !Name.empty() && Name.find_first_of("*?<>|\"") == std::string_view::npos;
}

// stat follows links for the kind and write bit; lstat only adds ReparsePoint, so a link to a
// folder reads as Directory plus ReparsePoint. Anything not a folder reads as Archive; Error is
// cleared on success.
std::optional<uint32_t> AttributesOf(const std::string& Native, std::error_code& Error,
                                     struct stat* Info = nullptr) {
  struct stat Local {};
  if (!Info)
    Info = &Local;
  if (stat(Native.c_str(), Info) != 0) {
    Error = LastError();
    return std::nullopt;
  }
  Error.clear();
  uint32_t Attributes = S_ISDIR(Info->st_mode) ? AttributeDirectory : AttributeArchive;
  // Only the owner's write bit counts: mode 0444 gives ReadOnly, 0644 does not.
  if ((Info->st_mode & S_IWUSR) == 0)
    Attributes |= AttributeReadOnly;
  struct stat Link {};
  if (lstat(Native.c_str(), &Link) == 0 && S_ISLNK(Link.st_mode))
    Attributes |= AttributeReparsePoint;
  return Attributes;
}

// A path stat cannot reach counts as not read-only, so the caller goes on and its next system call
// reports the failure.
bool IsReadOnly(const std::string& Native) {
  std::error_code Missing;
  auto Attributes = AttributesOf(Native, Missing);
  return Attributes && (*Attributes & AttributeReadOnly) != 0;
}

int Descriptor(const FileHandle& File) {
  return static_cast<int>(File.get());
}

std::error_code Errno(int Code) {
  return {Code, std::system_category()};
}

std::error_code InvalidName() {
  return Errno(EINVAL);
}

struct DescriptorTraits {
  using Value = int;
  static Value Invalid() noexcept { return -1; }
  static void Close(Value Fd) noexcept { close(Fd); }
};
struct DirectoryTraits {
  using Value = DIR*;
  static Value Invalid() noexcept { return nullptr; }
  static void Close(Value Dir) noexcept { closedir(Dir); }
};

// Makes a rename durable, as MOVEFILE_WRITE_THROUGH does.
void SyncFolderOf(const std::string& Native) {
  auto Slash = Native.rfind('/');
  std::string Folder = Slash == std::string::npos ? "." : Native.substr(0, Slash + 1);
  const marigold::UniqueResource<DescriptorTraits> Fd(
      open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Fd)
    fsync(Fd.get());
}

Result<FileHandle> Opened(int Fd) {
  if (Fd < 0)
    return LastError();
  return FileHandle(Fd);
}

} // namespace

// The Windows path of a native path under the drive root; empty when it lies elsewhere.
std::u16string standin::WindowsPath(const std::string& Native) {
  const std::string Root = Files().Root + "/";
  if (!Native.starts_with(Root))
    return {};
  std::string Rest = Native.substr(Root.size());
  std::string Prefix;
  // Only Root/UNC/... and a single upper-case letter folder map back: Root/C/x gives 'C:\x',
  // Root/C gives 'C:', and Root/c or Root/CD give empty.
  if (Rest.starts_with("UNC/")) {
    Prefix = "\\\\";
    Rest.erase(0, 4);
  } else if (Rest.size() >= 1 && Rest[0] >= 'A' && Rest[0] <= 'Z' &&
             (Rest.size() == 1 || Rest[1] == '/')) {
    Prefix = std::string(1, Rest[0]) + ":";
    Rest.erase(0, 1);
  } else {
    return {};
  }
  std::string Path = Prefix + Rest;
  for (char& C : Path)
    if (C == '/')
      C = '\\';
  return marigold::FromUtf8(Path);
}

// Every handle closes here. The maps are cleared and a held lock file unlinked before close,
// because once closed the number can be handed out by another open and a later erase would drop
// the new holder's entry.
void FileTraits::Close(Value File) noexcept {
  const auto Fd = static_cast<int>(File);
  {
    auto& S = standin::Files();
    const std::scoped_lock Guard(S.LocksGuard);
    if (const auto Held = S.HeldLocks.find(Fd); Held != S.HeldLocks.end()) {
      unlink(Held->second.c_str()); // FILE_FLAG_DELETE_ON_CLOSE
      S.HeldLocks.erase(Held);
    }
    S.Created.erase(Fd);
  }
  close(Fd);
}

std::error_code CloseFile(FileHandle& File) {
  if (!File)
    return Errno(EBADF);
  // Released first, so the handle is empty afterwards whatever close does; an empty handle answers
  // EBADF.
  const intptr_t Fd = File.release();
  FileTraits::Close(Fd); // the stand-in's close does not fail
  return {};
}

Result<uint32_t> FileAttributes(std::u16string_view Path) {
  const std::string Native = Reachable(Path);
  // The lookup hook sees the native path before anything else, then a missing UNC server or share
  // is checked, then stat; AttributeLookupRefused comes last, so a missing path keeps its own
  // error.
  if (const auto& Hook = standin::Files().BeforeLookup)
    Hook(Native);
  if (const int Failure = NetworkFailure(Native))
    return WindowsErrorCode(Failure);
  std::error_code Error;
  const auto Attributes = AttributesOf(Native, Error);
  if (!Attributes)
    return Error;
  if (Shows(WindowsBehaviour::AttributeLookupRefused))
    return WindowsErrorCode(WindowsError::AccessDenied);
  return *Attributes;
}

std::error_code ChangeFileAttributes(std::u16string_view Path, uint32_t Attributes) {
  const std::string Native = Reachable(Path);
  struct stat Info {};
  if (stat(Native.c_str(), &Info) != 0)
    return LastError();
  // Only the read-only bit has a POSIX counterpart.
  const mode_t Mode =
      (Attributes & AttributeReadOnly) ? Info.st_mode & ~mode_t{0222} : Info.st_mode | S_IWUSR;
  return chmod(Native.c_str(), Mode) == 0 ? std::error_code() : LastError();
}

Result<DirectoryEntry> FindFirstEntry(std::u16string_view Pattern) {
  const std::string Native = Reachable(Pattern);
  // The folder keeps its slash so a name can be appended. Without '*' or '?' the last part is
  // taken as the name and only stat decides whether it exists.
  const auto Slash = Native.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : Native.substr(0, Slash + 1);
  const std::string Last = Slash == std::string::npos ? Native : Native.substr(Slash + 1);
  if (Last.empty())
    return Errno(ENOENT); // Windows finds nothing for a path ending in a separator
  std::string Name = Last;
  if (Last.find_first_of("*?") != std::string::npos) {
    // Windows lists in its own order; the smallest match keeps the stand-in deterministic.
    const marigold::UniqueResource<DirectoryTraits> Dir(opendir(Folder.c_str()));
    if (!Dir)
      return LastError();
    Name.clear();
    bool Found = false;
    while (const dirent* Item = readdir(Dir.get())) {
      // A char pointer compared with the string orders bytewise, so the bytewise smallest match
      // wins; '.' and '..' are candidates since FNM_PERIOD is not given, and FNM_NOESCAPE makes a
      // backslash an ordinary character.
      if (fnmatch(Last.c_str(), Item->d_name, FNM_NOESCAPE) == 0 &&
          (!Found || Item->d_name < Name)) {
        Name = Item->d_name;
        Found = true;
      }
    }
    if (!Found)
      return Errno(ENOENT);
  }
  const std::string Found = Slash == std::string::npos ? Name : Folder + Name;
  struct stat Info {};
  std::error_code Error;
  auto Attributes = AttributesOf(Found, Error, &Info);
  if (!Attributes)
    return Error;
  DirectoryEntry Entry;
  Entry.Name = marigold::FromUtf8(Name);
  Entry.Attributes = *Attributes;
  // The constant is the Unix epoch in the 100 ns ticks of the file-time epoch, so an mtime of 1 s
  // and 5 ns gives 116444736010000000, the 5 ns truncating.
  constexpr int64_t UnixEpochInFileTime = 116444736000000000;
  Entry.LastWriteTime = UnixEpochInFileTime + static_cast<int64_t>(Info.st_mtim.tv_sec) * 10000000 +
                        Info.st_mtim.tv_nsec / 100;
  Entry.Size = S_ISDIR(Info.st_mode) ? 0 : static_cast<uint64_t>(Info.st_size);
  // With LinkEntryDescribesLink a link is described as itself: the target's folder and read-only
  // bits and its size are dropped.
  if ((Entry.Attributes & AttributeReparsePoint) &&
      Shows(WindowsBehaviour::LinkEntryDescribesLink)) {
    Entry.Attributes = AttributeReparsePoint | AttributeArchive;
    Entry.Size = 0;
  }
  return Entry;
}

Result<FileHandle> OpenFileForReading(std::u16string_view Path) {
  const std::string Native = Reachable(Path);
  // The scripted failure comes before open, so nothing is opened when it fires.
  if (const std::error_code Failure = StepFailure(FileStep::OpenForReading, Native))
    return Failure;
  auto File = Opened(open(Native.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat Info {};
  if (File && fstat(Descriptor(*File), &Info) == 0 && S_ISDIR(Info.st_mode))
    return Errno(EACCES); // CreateFileW does not open folders without backup semantics
  return File;
}

Result<FileHandle> OpenFileForAppending(std::u16string_view Path) {
  // Checks run name, read-only, then the scripted step, which shares OpenForRewriting with
  // OpenFileForRewriting; a missing file is created with mode 0666 before umask.
  const std::string Native = Reachable(Path);
  if (!IsCreatableName(Native))
    return InvalidName();
  if (IsReadOnly(Native))
    return AccessDenied();
  if (const std::error_code Failure = StepFailure(FileStep::OpenForRewriting, Native))
    return Failure;
  auto File = Opened(open(Native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  struct stat Info {};
  if (File && fstat(Descriptor(*File), &Info) == 0 && S_ISDIR(Info.st_mode))
    return Errno(EACCES);
  return File;
}

Result<uint64_t> FileSize(const FileHandle& File) {
  struct stat Info {};
  if (fstat(Descriptor(File), &Info) != 0)
    return LastError();
  return static_cast<uint64_t>(Info.st_size);
}

Result<size_t> ReadSome(FileHandle& File, std::span<char> Buffer) {
  if (const std::error_code Failure = StepFailure(FileStep::Read, {}))
    return Failure;
  // A result of 0 means end of file.
  const ssize_t Read = read(Descriptor(File), Buffer.data(), Buffer.size());
  if (Read < 0)
    return LastError();
  return static_cast<size_t>(Read);
}

Result<FileHandle> CreateNewFile(std::u16string_view Path) {
  const std::string Native = Reachable(Path);
  if (!IsCreatableName(Native))
    return InvalidName();
  if (const std::error_code Failure = StepFailure(FileStep::CreateNew, Native))
    return Failure;
  // O_EXCL makes an existing name fail with EEXIST; a new file's name is kept against its
  // descriptor for DiscardFile.
  auto File = Opened(open(Native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (File) {
    auto& S = standin::Files();
    const std::scoped_lock Guard(S.LocksGuard);
    S.Created[Descriptor(*File)] = Native;
  }
  return File;
}

// Only a file made by CreateNewFile and still open is removed; any other handle answers
// AccessDenied. The unlink comes before the close, and the handle is closed whatever unlink gives.
std::error_code DiscardFile(FileHandle& File) {
  if (!File)
    return Errno(EBADF);
  std::string Native;
  {
    auto& S = standin::Files();
    const std::scoped_lock Guard(S.LocksGuard);
    if (const auto Made = S.Created.find(Descriptor(File)); Made != S.Created.end())
      Native = Made->second;
  }
  const int Removed = Native.empty() ? -1 : unlink(Native.c_str());
  const std::error_code Error = Native.empty() ? AccessDenied()
                                : Removed == 0 ? std::error_code()
                                               : LastError();
  (void)CloseFile(File);
  return Error;
}

std::error_code WriteOnce(FileHandle& File, std::string_view Data) {
  if (const std::error_code Failure = StepFailure(FileStep::Write, {})) {
    // A disk that fills up or a share that goes mid-way: part of the data reaches the file.
    [[maybe_unused]] ssize_t Partial = write(Descriptor(File), Data.data(), Data.size() / 2);
    // A scripted DiskFull answers ENOSPC, as a real short write does below; any other scripted
    // code is returned as it is.
    return Failure.value() == WindowsError::DiskFull ? ShortWrite() : Failure;
  }
  const ssize_t Written = write(Descriptor(File), Data.data(), Data.size());
  if (Written < 0)
    return LastError();
  return static_cast<size_t>(Written) == Data.size() ? std::error_code() : ShortWrite();
}

std::error_code FlushFile(FileHandle& File) {
  if (const std::error_code Failure = StepFailure(FileStep::Flush, {}))
    return Failure;
  return fsync(Descriptor(File)) == 0 ? std::error_code() : LastError();
}

// As Windows answers it: with the long-path prefix, '\\?\UNC\' for a share.
Result<std::u16string> FinalPathName(std::u16string_view Path) {
  std::error_code Error;
  // canonical resolves every link and needs the path to exist, so an empty reachable path fails
  // here too.
  const auto Resolved = std::filesystem::canonical(Reachable(Path), Error);
  if (Error)
    return Error;
  const std::u16string Windows = standin::WindowsPath(Resolved.string());
  if (Windows.empty())
    return Errno(ENOENT); // on no drive: Windows has no DOS name for it either
  return WithLongPrefix(Windows);
}

Result<FileHandle> OpenFileForRewriting(std::u16string_view Path) {
  const std::string Native = Reachable(Path);
  if (IsReadOnly(Native))
    return AccessDenied();
  if (const std::error_code Failure = StepFailure(FileStep::OpenForRewriting, Native))
    return Failure;
  // Neither O_CREAT nor O_TRUNC: a missing file fails with ENOENT, and old content stays until
  // TruncateHere cuts at the current offset.
  return Opened(open(Native.c_str(), O_WRONLY | O_CLOEXEC));
}

std::error_code TruncateHere(FileHandle& File) {
  // Writing 10 bytes from the start of a 30-byte file and then calling this leaves 10 bytes.
  const off_t End = lseek(Descriptor(File), 0, SEEK_CUR);
  return End >= 0 && ftruncate(Descriptor(File), End) == 0 ? std::error_code() : LastError();
}

// Shared by the threads of this process as the system shares it between processes.
Result<FileHandle> OpenLockFile(std::u16string_view Path) {
  const std::string Native = Reachable(Path);
  auto& S = standin::Files();
  const std::scoped_lock Guard(S.LocksGuard);
  // A name held anywhere in this process is refused from the map alone, before any system call.
  for (const auto& Held : S.HeldLocks)
    if (Held.second == Native)
      return WindowsErrorCode(WindowsError::SharingViolation);
  struct stat Link {};
  // lstat, so a link is seen as itself and not as its target.
  const bool Present = lstat(Native.c_str(), &Link) == 0;
  if (Present && S_ISDIR(Link.st_mode))
    return AccessDenied(); // a folder, opened without backup semantics
  // FILE_FLAG_OPEN_REPARSE_POINT: a link is held itself, and the close deletes only the link.
  auto File = Present && S_ISLNK(Link.st_mode)
                  ? Opened(open(Native.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC))
                  : Opened(open(Native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  // Other processes: an exclusive flock on the file the name still leads to (a holder's close
  // may have unlinked the one opened here).
  if (File && !(Present && S_ISLNK(Link.st_mode))) {
    struct stat Held {
    }, Named{};
    // The inode check catches another holder that closed and unlinked the file between this open
    // and the flock: the descriptor then names a file the name no longer leads to.
    if (flock(Descriptor(*File), LOCK_EX | LOCK_NB) != 0 || fstat(Descriptor(*File), &Held) != 0 ||
        stat(Native.c_str(), &Named) != 0 || Held.st_ino != Named.st_ino) {
      close(static_cast<int>(File->release())); // not through Close: the guard is held
      return WindowsErrorCode(WindowsError::SharingViolation);
    }
  }
  if (File)
    S.HeldLocks.emplace(Descriptor(*File), Native);
  return File;
}

// The replacement takes the target's name, and with a backup name the old target stays under it.
// Both must exist; name, read-only, scripted step, forbidden deleting and the behaviours are
// checked in that order, and two behaviours change files before failing.
std::error_code ReplaceFileWith(std::u16string_view Target, std::u16string_view Replacement,
                                std::u16string_view Backup) {
  const std::string To = Reachable(Target), From = Reachable(Replacement),
                    Former = Backup.empty() ? std::string() : Reachable(Backup);
  if (!IsCreatableName(To))
    return InvalidName();
  struct stat Info {};
  if (stat(To.c_str(), &Info) != 0 || stat(From.c_str(), &Info) != 0)
    return LastError();
  // Windows refuses to replace a read-only file; POSIX rename would not care.
  if (IsReadOnly(To))
    return AccessDenied();
  if (const std::error_code Failure = StepFailure(FileStep::Replace, To))
    return Failure;
  if (const std::error_code Refused = DeletingRefused())
    return Refused;
  if (Shows(WindowsBehaviour::ReplaceUnsupported))
    return WindowsErrorCode(WindowsError::NotSupported);
  // Without a backup, a replace that gets half-way has removed the file already.
  if (Shows(WindowsBehaviour::ReplaceLeavesReplacement)) {
    if (Former.empty())
      unlink(To.c_str());
    return WindowsErrorCode(WindowsError::UnableToMoveReplacement);
  }
  // An old backup is removed so link can make a new one; its failure is ignored, as there may be
  // none.
  if (!Former.empty())
    unlink(Former.c_str());
  if (Shows(WindowsBehaviour::ReplaceMovesTargetAway)) {
    // With a backup name the target is renamed to it, without one deleted; the replacement keeps
    // its own name and the call fails.
    if (Former.empty() ? unlink(To.c_str()) != 0 : rename(To.c_str(), Former.c_str()) != 0)
      return LastError();
    return WindowsErrorCode(WindowsError::UnableToMoveReplacement2);
  }
  // The backup is a hard link to the old target, then rename puts the replacement in place in one
  // step; if rename fails, the backup link remains.
  if ((!Former.empty() && link(To.c_str(), Former.c_str()) != 0) ||
      rename(From.c_str(), To.c_str()) != 0)
    return LastError();
  SyncFolderOf(To);
  return {};
}

std::error_code MoveFileTo(std::u16string_view From, std::u16string_view To, bool ReplaceExisting) {
  const std::string Target = Reachable(To);
  if (!IsCreatableName(Target))
    return InvalidName();
  // Read-only matters only when an existing target is to be replaced.
  if (ReplaceExisting && IsReadOnly(Target))
    return AccessDenied();
  if (const std::error_code Failure = StepFailure(FileStep::Move, Target))
    return Failure;
  if (const std::error_code Refused = DeletingRefused())
    return Refused;
  // RENAME_NOREPLACE makes an existing target fail with EEXIST unless ReplaceExisting; renameat2
  // does not copy, so a move across file systems fails with EXDEV.
  if (renameat2(AT_FDCWD, Reachable(From).c_str(), AT_FDCWD, Target.c_str(),
                ReplaceExisting ? 0 : RENAME_NOREPLACE) != 0)
    return LastError();
  SyncFolderOf(Target);
  return {};
}

// Like MoveFileTo without replacing, step hook or folder sync: an existing target fails with
// EEXIST.
std::error_code RenameFile(std::u16string_view From, std::u16string_view To) {
  const std::string Target = Reachable(To);
  if (!IsCreatableName(Target))
    return InvalidName();
  if (const std::error_code Refused = DeletingRefused())
    return Refused;
  return renameat2(AT_FDCWD, Reachable(From).c_str(), AT_FDCWD, Target.c_str(), RENAME_NOREPLACE) ==
                 0
             ? std::error_code()
             : LastError();
}

std::error_code RemoveFile(std::u16string_view Path) {
  const std::string Native = Reachable(Path);
  if (IsReadOnly(Native))
    return AccessDenied();
  if (const std::error_code Failure = StepFailure(FileStep::Remove, Native))
    return Failure;
  if (const std::error_code Refused = DeletingRefused())
    return Refused;
  // unlink takes files and links but not folders, which fail.
  return unlink(Native.c_str()) == 0 ? std::error_code() : LastError();
}

Result<uint32_t> LinkCount(std::u16string_view Path) {
  struct stat Info {};
  // stat follows links, so a link answers its target's count.
  if (stat(Reachable(Path).c_str(), &Info) != 0)
    return LastError();
  return static_cast<uint32_t>(Info.st_nlink);
}

// Asks, changing nothing, whether a later replace may delete the file: it must exist, pass the
// OpenForDeleting step and not meet FolderForbidsDeleting.
std::error_code CheckReplaceable(std::u16string_view Path) {
  const std::string Native = Reachable(Path);
  struct stat Info {};
  if (stat(Native.c_str(), &Info) != 0)
    return LastError();
  if (const std::error_code Failure = StepFailure(FileStep::OpenForDeleting, Native))
    return Failure;
  return DeletingRefused();
}

// Unlike FindFirstEntry it returns every match in readdir order; a missing folder gives an empty
// list rather than an error, and an empty last part matches nothing.
Result<std::vector<DirectoryEntry>> FindEntries(std::u16string_view Pattern) {
  const std::string Native = Reachable(Pattern);
  const auto Slash = Native.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : Native.substr(0, Slash + 1);
  const std::string Last = Slash == std::string::npos ? Native : Native.substr(Slash + 1);
  if (const std::error_code Failure = StepFailure(FileStep::List, Native))
    return Failure;
  std::vector<DirectoryEntry> Entries;
  const marigold::UniqueResource<DirectoryTraits> Dir(opendir(Folder.c_str()));
  if (!Dir)
    return IsNotFound(LastError()) ? Result<std::vector<DirectoryEntry>>(std::move(Entries))
                                   : Result<std::vector<DirectoryEntry>>(LastError());
  while (const dirent* Item = readdir(Dir.get())) {
    // Without FNM_PERIOD, '*' also matches '.' and '..'.
    if (Last.empty() || fnmatch(Last.c_str(), Item->d_name, FNM_NOESCAPE) != 0)
      continue;
    std::error_code Error;
    struct stat Info {};
    const auto Attributes = AttributesOf(Folder + Item->d_name, Error, &Info);
    if (!Attributes)
      continue; // gone meanwhile
    DirectoryEntry Entry;
    Entry.Name = marigold::FromUtf8(Item->d_name);
    Entry.Attributes = *Attributes;
    Entry.Size = S_ISDIR(Info.st_mode) ? 0 : static_cast<uint64_t>(Info.st_size);
    Entries.push_back(std::move(Entry));
  }
  return Entries;
}

std::error_code MakeDirectory(std::u16string_view Path) {
  const std::string Native = Reachable(Path);
  if (!IsCreatableName(Native))
    return InvalidName();
  // Mode 0777 before umask; the parent must already exist, and an existing name fails with EEXIST.
  return mkdir(Native.c_str(), 0777) == 0 ? std::error_code() : LastError();
}

} // namespace marigold::platform
