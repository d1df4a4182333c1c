/*
 * Windows file operations behind the platform's file interface. UTF-16 paths are converted to wide
 * strings, the Win32 file API is called, and the answer is a Result or an std::error_code taken
 * from GetLastError. Opens hand back FileHandle objects that hold the HANDLE as an intptr_t and
 * close through FileTraits::Close; CloseFile and DiscardFile give it up explicitly. Most opens and
 * look-ups run under QuietErrorBoxes, so a drive without a disk answers an error. Replacing a file
 * first checks, with a DELETE-only open, that no other handle refuses deletion.
 */
#include "platform/Files.h"
#include "base/WideText.h"
#include "platform/Error.h"
#include "platform/win32/GrowingText.h"
#include "platform/win32/Handles.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace marigold::platform {
namespace {

// FileHandle stores the HANDLE as an integer; the cast turns it back for the API.
HANDLE AsHandle(const FileHandle& File) {
  return reinterpret_cast<HANDLE>(File.get());
}

// CreateFileW fails with INVALID_HANDLE_VALUE, not null, so that is the value tested; the error is
// read at once, before another call can change it.
Result<FileHandle> Adopt(HANDLE Handle) {
  if (Handle == INVALID_HANDLE_VALUE)
    return LastError();
  return FileHandle(reinterpret_cast<intptr_t>(Handle));
}

// Nonzero gives the empty error_code and zero gives the thread's last error.
std::error_code Checked(BOOL Succeeded) {
  return Succeeded ? std::error_code() : LastError();
}

// For one call on this thread, a drive without its disk (a card reader, a CD drive) answers an
// error instead of the system's "no disk" box, which would stop the editor or a look-up thread
// until someone clicks it. SetThreadErrorMode exists from Windows 7 on; Vista shows the box.
class QuietErrorBoxes {
public:
  // Set is null where kernel32 has no SetThreadErrorMode; then nothing changes and the destructor
  // restores nothing.
  QuietErrorBoxes() {
    if (Set)
      FRestore = Set(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &FFormer);
  }
  // Restores only when the set succeeded, so FFormer is only put back when it holds the mode the
  // thread had.
  ~QuietErrorBoxes() {
    if (FRestore)
      Set(FFormer, nullptr);
  }
  QuietErrorBoxes(const QuietErrorBoxes&) = delete;
  QuietErrorBoxes& operator=(const QuietErrorBoxes&) = delete;

private:
  using SetThreadErrorModeFn = BOOL(WINAPI*)(DWORD, LPDWORD);
  // Looked up once for the program through GetProcAddress, so the program still loads where the
  // function is missing.
  static inline const SetThreadErrorModeFn Set =
      reinterpret_cast<SetThreadErrorModeFn>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadErrorMode")));
  // Nonzero when the set succeeded and FFormer holds the thread's former mode.
  BOOL FRestore = FALSE;
  DWORD FFormer = 0;
};

// Why File cannot be replaced now (another program holds it), empty when it can: asked with an open
// of its own, because a refused ReplaceFileW may leave a scratch file of its own behind.
std::error_code WhyNotReplaceable(const std::wstring& File) {
  // DELETE access with full sharing fails only when another open refuses delete sharing or the
  // right is denied. Only the error is kept, and success gives an empty code.
  return Adopt(CreateFileW(File.c_str(), DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
      .Error();
}

// The entry a search found, as the seam describes it.
DirectoryEntry EntryOf(const WIN32_FIND_DATAW& Data) {
  DirectoryEntry Entry;
  Entry.Name = marigold::AsUtf16(Data.cFileName);
  Entry.Attributes = Data.dwFileAttributes;
  // FILETIME's two 32-bit halves joined into one 64-bit count of 100-nanosecond units: high 1 and
  // low 2 give 0x100000002.
  Entry.LastWriteTime =
      static_cast<int64_t>((static_cast<uint64_t>(Data.ftLastWriteTime.dwHighDateTime) << 32) |
                           Data.ftLastWriteTime.dwLowDateTime);
  // The size halves are joined the same way, so files over 4 GiB keep their full size.
  Entry.Size = (static_cast<uint64_t>(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow;
  return Entry;
}

} // namespace

void FileTraits::Close(Value File) noexcept {
  CloseHandle(reinterpret_cast<HANDLE>(File));
}

// An empty handle answers ERROR_INVALID_HANDLE without a system call. release() empties the
// FileHandle before CloseHandle, so even a failed close leaves nothing for it to close again.
std::error_code CloseFile(FileHandle& File) {
  if (!File)
    return std::error_code(ERROR_INVALID_HANDLE, std::system_category());
  return Checked(CloseHandle(reinterpret_cast<HANDLE>(File.release())));
}

Result<uint32_t> FileAttributes(std::u16string_view Path) {
  const QuietErrorBoxes Quiet;
  const DWORD Attributes = GetFileAttributesW(marigold::ToWide(Path).c_str());
  if (Attributes == INVALID_FILE_ATTRIBUTES)
    return LastError();
  return static_cast<uint32_t>(Attributes);
}

std::error_code ChangeFileAttributes(std::u16string_view Path, uint32_t Attributes) {
  return Checked(SetFileAttributesW(marigold::ToWide(Path).c_str(), Attributes));
}

Result<DirectoryEntry> FindFirstEntry(std::u16string_view Pattern) {
  const QuietErrorBoxes Quiet;
  WIN32_FIND_DATAW Data{};
  // Only the first match is wanted; the search handle is closed when Find leaves scope.
  const UniqueFindHandle Find(FindFirstFileW(marigold::ToWide(Pattern).c_str(), &Data));
  if (!Find)
    return LastError();
  return EntryOf(Data);
}

Result<FileHandle> OpenFileForReading(std::u16string_view Path) {
  const QuietErrorBoxes Quiet;
  return Adopt(CreateFileW(marigold::ToWide(Path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

Result<FileHandle> OpenFileForAppending(std::u16string_view Path) {
  const QuietErrorBoxes Quiet;
  // FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the current end of the
  // file. OPEN_ALWAYS creates the file when it is missing.
  return Adopt(CreateFileW(marigold::ToWide(Path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

Result<uint64_t> FileSize(const FileHandle& File) {
  LARGE_INTEGER Size{};
  if (!GetFileSizeEx(AsHandle(File), &Size))
    return LastError();
  return static_cast<uint64_t>(Size.QuadPart);
}

Result<size_t> ReadSome(FileHandle& File, std::span<char> Buffer) {
  DWORD Read = 0;
  // ReadFile takes a DWORD count, so one call reads at most MAXDWORD bytes; the count actually
  // read comes back, and 0 at end of file.
  const auto Wanted = static_cast<DWORD>(std::min<size_t>(Buffer.size(), MAXDWORD));
  if (!ReadFile(AsHandle(File), Buffer.data(), Wanted, &Read, nullptr))
    return LastError();
  return static_cast<size_t>(Read);
}

// CREATE_NEW fails when the name exists, and the share mode admits readers and deleters but no
// other writer.
Result<FileHandle> CreateNewFile(std::u16string_view Path) {
  const QuietErrorBoxes Quiet;
  // The creator's handle gets the delete right it asks for, whatever the folder grants later.
  return Adopt(CreateFileW(marigold::ToWide(Path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::error_code DiscardFile(FileHandle& File) {
  if (!File)
    return std::error_code(ERROR_INVALID_HANDLE, std::system_category());
  // Marking for deletion uses the DELETE right CreateNewFile asked for; the file goes when the
  // handle closes right after.
  FILE_DISPOSITION_INFO Disposition{TRUE};
  const std::error_code Error = Checked(SetFileInformationByHandle(
      AsHandle(File), FileDispositionInfo, &Disposition, sizeof Disposition));
  // The handle is closed even when marking failed, and the marking error takes precedence over a
  // close error.
  const std::error_code CloseError = CloseFile(File);
  return Error ? Error : CloseError;
}

std::error_code WriteOnce(FileHandle& File, std::string_view Data) {
  // WriteFile takes a DWORD length, so larger data is refused whole instead of being cut.
  if (Data.size() > MAXDWORD)
    return std::error_code(ERROR_INVALID_PARAMETER, std::system_category());
  DWORD Written = 0;
  if (!WriteFile(AsHandle(File), Data.data(), static_cast<DWORD>(Data.size()), &Written, nullptr))
    return LastError();
  // A partial write counts as failure: 100 bytes asked and 60 written gives ShortWrite.
  return Written == Data.size() ? std::error_code() : ShortWrite();
}

std::error_code FlushFile(FileHandle& File) {
  return Checked(FlushFileBuffers(AsHandle(File)));
}

Result<std::u16string> FinalPathName(std::u16string_view Path) {
  const QuietErrorBoxes Quiet;
  // Access 0 opens only for querying, so the name can be resolved without read rights to the data.
  const auto File = Adopt(CreateFileW(marigold::ToWide(Path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File)
    return File.Error();
  return GrowingText([&](wchar_t* Buffer, DWORD Size) {
    return GetFinalPathNameByHandleW(AsHandle(*File), Buffer, Size, FILE_NAME_NORMALIZED);
  });
}

Result<FileHandle> OpenFileForRewriting(std::u16string_view Path) {
  const QuietErrorBoxes Quiet;
  // The file must exist and only readers may share it. Writing starts at offset 0, so TruncateHere
  // after the new content cuts off what the old content left beyond it.
  return Adopt(CreateFileW(marigold::ToWide(Path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::error_code TruncateHere(FileHandle& File) {
  return Checked(SetEndOfFile(AsHandle(File)));
}

Result<uint32_t> LinkCount(std::u16string_view Path) {
  const QuietErrorBoxes Quiet;
  // FILE_READ_ATTRIBUTES is enough for GetFileInformationByHandle; a link count above 1 means the
  // data has other hard-link names.
  const auto File = Adopt(CreateFileW(marigold::ToWide(Path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File)
    return File.Error();
  BY_HANDLE_FILE_INFORMATION Information{};
  if (!GetFileInformationByHandle(AsHandle(*File), &Information))
    return LastError();
  return static_cast<uint32_t>(Information.nNumberOfLinks);
}

std::error_code CheckReplaceable(std::u16string_view Path) {
  const QuietErrorBoxes Quiet;
  return WhyNotReplaceable(marigold::ToWide(Path));
}

// Share mode 0 keeps every other open out while this handle lives, and delete-on-close removes the
// file when the handle closes, which includes the process ending. OPEN_ALWAYS takes over a file
// left behind.
Result<FileHandle> OpenLockFile(std::u16string_view Path) {
  const QuietErrorBoxes Quiet;
  // A link planted under the name is opened itself, not followed: the delete on close may take
  // the link, never what it leads to.
  return Adopt(CreateFileW(marigold::ToWide(Path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY |
                               FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr));
}

std::error_code ReplaceFileWith(std::u16string_view Target, std::u16string_view Replacement,
                                std::u16string_view Backup) {
  const std::wstring To = marigold::ToWide(Target);
  if (const std::error_code Held = WhyNotReplaceable(To))
    return Held;
  // An empty Backup passes null, so no backup copy is kept.
  const std::wstring Former = marigold::ToWide(Backup);
  // REPLACEFILE_IGNORE_MERGE_ERRORS lets the replace go ahead when the target's attributes or
  // security can't be merged onto the replacement.
  return Checked(ReplaceFileW(To.c_str(), marigold::ToWide(Replacement).c_str(),
                              Former.empty() ? nullptr : Former.c_str(),
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr));
}

std::error_code MoveFileTo(std::u16string_view From, std::u16string_view To, bool ReplaceExisting) {
  // MOVEFILE_WRITE_THROUGH returns only once the move is flushed to disk; without ReplaceExisting,
  // an existing To fails the move.
  return Checked(
      MoveFileExW(marigold::ToWide(From).c_str(), marigold::ToWide(To).c_str(),
                  MOVEFILE_WRITE_THROUGH | (ReplaceExisting ? MOVEFILE_REPLACE_EXISTING : 0)));
}

std::error_code RenameFile(std::u16string_view From, std::u16string_view To) {
  // MoveFileW fails when To already exists.
  return Checked(MoveFileW(marigold::ToWide(From).c_str(), marigold::ToWide(To).c_str()));
}

Result<std::vector<DirectoryEntry>> FindEntries(std::u16string_view Pattern) {
  const QuietErrorBoxes Quiet;
  std::vector<DirectoryEntry> Entries;
  WIN32_FIND_DATAW Data{};
  const UniqueFindHandle Find(FindFirstFileW(marigold::ToWide(Pattern).c_str(), &Data));
  if (!Find) {
    const std::error_code Error = LastError();
    // A pattern that matches nothing gives an empty list, not an error; IsNotFound decides which
    // errors count as nothing found.
    if (IsNotFound(Error) || Error.value() == ERROR_NO_MORE_FILES)
      return Entries;
    return Error;
  }
  // The loop stops at FindNextFileW's first failure, whatever its cause, and returns the entries
  // gathered so far.
  do {
    Entries.push_back(EntryOf(Data));
  } while (FindNextFileW(Find.get(), &Data));
  return Entries;
}

std::error_code RemoveFile(std::u16string_view Path) {
  return Checked(DeleteFileW(marigold::ToWide(Path).c_str()));
}

// Null security attributes give the folder default security; an existing folder fails the call.
std::error_code MakeDirectory(std::u16string_view Path) {
  return Checked(CreateDirectoryW(marigold::ToWide(Path).c_str(), nullptr));
}

} // namespace marigold::platform
