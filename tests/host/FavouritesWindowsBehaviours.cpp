// Documented behaviours of Windows that Wine does not show, put in front of the real plug-in by
// pointing its imports at stand-ins: a settings file that is a link to a share (its own
// directory entry says 0 bytes, its final path is \\?\UNC\...), ReplaceFileW that gets half-way
// or is not supported, an attribute look-up that is refused; a temporary file refused for a moment
// or for good (64, 32, 5) with a rewrite in place that fails after a few bytes and stays failed,
// a folder that forbids deleting, a second name (a real hard link), a replace cut short whose
// put-back is refused, a file another program holds sharing only reading, a cleared archive bit.
// Each row ends, after one more command where a save was cut short, with every former line, the
// new one where the save succeeded, and nothing of the plug-in's own beside the file or in its
// folder for copies.

#include "FavouritesSupport.h"
#include "Interpose.h"

#include <atomic>
#include <string_view>

#include "lib/ShellSpecialFolderPathUnit.h"

using namespace host;

namespace {

enum class Behaviour {
  None,
  LinkToShare,
  Replace1176,
  Replace1177,
  ReplaceUnsupported,
  Refused,
  TemporaryRefused,   // CREATE_NEW in the stage folder: Refusal, Refusals times (-1: always)
  DeletingForbidden,  // names may be made and written, not deleted or renamed
  ReplaceCutShort,    // 1177, and every move refused
  HardLink,           // none shown: a real second name
  HeldSharingReading, // none shown: another program holds the file
  HeldSharingNothing, // none shown: another program holds the file and shares nothing
  ArchiveCleared,     // none shown: the file is hidden, its archive bit cleared
};
std::atomic<Behaviour> Shown{Behaviour::None};
std::atomic<DWORD> Refusal{0};
std::atomic<int> Refusals{0};
std::atomic<bool> ShareGone{false};
std::atomic<HANDLE> Rewriting{nullptr};
std::wstring StageFolder; // set before any stand-in runs
// ArchiveCleared: the settings file's attributes as Windows keeps them (Wine reports the archive
// bit on every file): ReplaceFileW keeps them, SetFileAttributesW sets them.
std::atomic<DWORD> SettingsAttributes{0};

// The link: C:\MgLink\Marigolds_Setting.txt, which cmake/wine-prefix.sh makes a link to
// C:\MgShare\Marigolds_Setting.txt, the folder that \\mgserver\share serves.
constexpr std::wstring_view LinkFolder = L"C:\\MgLink", ShareFolder = L"C:\\MgShare";
constexpr std::wstring_view SettingsName = L"\\Marigolds_Setting.txt";
constexpr std::wstring_view ShareAsFinal = L"\\\\?\\UNC\\mgserver\\share";

bool IsSettingsFile(LPCWSTR Name) {
  const std::wstring_view Path = Name ? Name : L"";
  return Path.size() > SettingsName.size() &&
         StartsWithNoCase(Path.substr(Path.size() - SettingsName.size()), SettingsName);
}
bool IsLink(LPCWSTR Name) {
  return Shown == Behaviour::LinkToShare && IsSettingsFile(Name) &&
         StartsWithNoCase(Name, LinkFolder);
}

DWORD WINAPI StandInGetFileAttributesW(LPCWSTR Name) {
  static const auto Real = RealKernel32<decltype(GetFileAttributesW)>("GetFileAttributesW");
  if (Shown == Behaviour::Refused && IsSettingsFile(Name)) {
    SetLastError(ERROR_ACCESS_DENIED); // a scanner, a delete in progress, a share
    return INVALID_FILE_ATTRIBUTES;
  }
  const DWORD Attributes = Real(Name);
  if (Shown == Behaviour::ArchiveCleared && IsSettingsFile(Name) &&
      Attributes != INVALID_FILE_ATTRIBUTES)
    return SettingsAttributes;
  return IsLink(Name) && Attributes != INVALID_FILE_ATTRIBUTES
             ? Attributes | FILE_ATTRIBUTE_REPARSE_POINT
             : Attributes;
}

bool InStage(LPCWSTR Name) {
  return Name && StartsWithNoCase(Name, StageFolder + L"\\");
}

HANDLE WINAPI StandInCreateFileW(LPCWSTR Name, DWORD Access, DWORD Share,
                                 LPSECURITY_ATTRIBUTES Security, DWORD Disposition, DWORD Flags,
                                 HANDLE Template) {
  static const auto Real = RealKernel32<decltype(CreateFileW)>("CreateFileW");
  const auto Refuse = [](DWORD Code) {
    SetLastError(Code);
    return INVALID_HANDLE_VALUE;
  };
  if (Shown == Behaviour::TemporaryRefused && InStage(Name)) {
    if (Disposition == CREATE_NEW && Refusals != 0) {
      if (Refusals > 0)
        --Refusals;
      return Refuse(Refusal);
    }
    // A share that went does not come back for the write-back.
    if (IsSettingsFile(Name) && (Access & GENERIC_WRITE) && ShareGone)
      return Refuse(ERROR_NETNAME_DELETED);
  }
  // The creator's own handle may delete; nobody may by name.
  if (Shown == Behaviour::DeletingForbidden && InStage(Name) &&
      ((Access & DELETE) || (Flags & FILE_FLAG_DELETE_ON_CLOSE)) &&
      GetFileAttributesW(Name) != INVALID_FILE_ATTRIBUTES)
    return Refuse(ERROR_ACCESS_DENIED);
  const HANDLE File = Real(Name, Access, Share, Security, Disposition, Flags, Template);
  if (Shown == Behaviour::TemporaryRefused && Refusals < 0 && IsSettingsFile(Name) &&
      (Access & GENERIC_WRITE) && Disposition == OPEN_EXISTING)
    Rewriting = File;
  return File;
}

// The rewrite in place: a few bytes reach the file, then the share is gone.
BOOL WINAPI StandInWriteFile(HANDLE File, LPCVOID Data, DWORD Size, LPDWORD Written,
                             LPOVERLAPPED Overlapped) {
  static const auto Real = RealKernel32<decltype(WriteFile)>("WriteFile");
  if (File != Rewriting || Rewriting == nullptr)
    return Real(File, Data, Size, Written, Overlapped);
  DWORD Few = 0;
  Real(File, Data, Size < 8 ? Size : 8, &Few, Overlapped);
  if (Written)
    *Written = Few;
  ShareGone = true;
  SetLastError(ERROR_NETNAME_DELETED);
  return FALSE;
}

BOOL WINAPI StandInSetFileAttributesW(LPCWSTR Name, DWORD Attributes) {
  static const auto Real = RealKernel32<decltype(SetFileAttributesW)>("SetFileAttributesW");
  if (Shown == Behaviour::ArchiveCleared && IsSettingsFile(Name))
    SettingsAttributes = Attributes;
  return Real(Name, Attributes);
}

BOOL WINAPI StandInDeleteFileW(LPCWSTR Name) {
  static const auto Real = RealKernel32<decltype(DeleteFileW)>("DeleteFileW");
  if (Shown == Behaviour::DeletingForbidden && InStage(Name)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return Real(Name);
}

BOOL WINAPI StandInMoveFileExW(LPCWSTR From, LPCWSTR To, DWORD Flags) {
  static const auto Real = RealKernel32<decltype(MoveFileExW)>("MoveFileExW");
  if ((Shown == Behaviour::DeletingForbidden && InStage(From)) ||
      Shown == Behaviour::ReplaceCutShort) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return Real(From, To, Flags);
}

// A link's own entry, as Windows describes it: no size, the reparse-point bit.
HANDLE WINAPI StandInFindFirstFileW(LPCWSTR Name, LPWIN32_FIND_DATAW Data) {
  static const auto Real = RealKernel32<decltype(FindFirstFileW)>("FindFirstFileW");
  const HANDLE Find = Real(Name, Data);
  if (Find != INVALID_HANDLE_VALUE && IsLink(Name)) {
    Data->nFileSizeHigh = Data->nFileSizeLow = 0;
    Data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  }
  return Find;
}

// The share's folder named as Windows names a file on a share: \\?\UNC\server\share\...
DWORD WINAPI StandInGetFinalPathNameByHandleW(HANDLE File, LPWSTR Buffer, DWORD Size, DWORD Flags) {
  static const auto Real =
      RealKernel32<decltype(GetFinalPathNameByHandleW)>("GetFinalPathNameByHandleW");
  wchar_t Local[MAX_PATH * 2] = {};
  const DWORD Length = Real(File, Local, MAX_PATH * 2, Flags);
  std::wstring Final(Local, Length < MAX_PATH * 2 ? Length : 0);
  const std::wstring Shared = L"\\\\?\\" + std::wstring(ShareFolder);
  if (Shown != Behaviour::LinkToShare || !StartsWithNoCase(Final, Shared))
    return Real(File, Buffer, Size, Flags);
  Final.replace(0, Shared.size(), ShareAsFinal);
  if (Final.size() >= Size)
    return static_cast<DWORD>(Final.size() + 1);
  Final.copy(Buffer, Final.size());
  Buffer[Final.size()] = L'\0';
  return static_cast<DWORD>(Final.size());
}

BOOL WINAPI StandInReplaceFileW(LPCWSTR Replaced, LPCWSTR Replacement, LPCWSTR Backup, DWORD Flags,
                                LPVOID Exclude, LPVOID Reserved) {
  static const auto Real = RealKernel32<decltype(ReplaceFileW)>("ReplaceFileW");
  switch (Shown) {
  case Behaviour::Replace1176: // with a backup name, both files keep theirs
    if (!Backup)
      DeleteFileW(Replaced);
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    return FALSE;
  case Behaviour::Replace1177: // the replaced file is under the backup name now
    if (Backup)
      MoveFileExW(Replaced, Backup, MOVEFILE_REPLACE_EXISTING);
    else
      DeleteFileW(Replaced);
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return FALSE;
  case Behaviour::ReplaceUnsupported: // a redirector or share without the operation
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  case Behaviour::DeletingForbidden:
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  case Behaviour::ReplaceCutShort:
    if (Backup)
      MoveFileExW(Replaced, Backup, MOVEFILE_REPLACE_EXISTING);
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return FALSE;
  default:
    return Real(Replaced, Replacement, Backup, Flags, Exclude, Reserved);
  }
}

// The names in Folder, one per line.
std::string FileNames(std::wstring_view Folder) {
  std::string Names;
  WIN32_FIND_DATAW Data{};
  const HANDLE Find = FindFirstFileW((std::wstring(Folder) + L"\\*").c_str(), &Data);
  if (Find == INVALID_HANDLE_VALUE)
    return Names;
  do {
    if (std::wstring_view(Data.cFileName) != L"." && std::wstring_view(Data.cFileName) != L"..")
      Names += Utf8(Data.cFileName) + "\n";
  } while (FindNextFileW(Find, &Data));
  FindClose(Find);
  return Names;
}

} // namespace

namespace {

// The plug-in's folder for copies kept while it rewrites a file in place: its own folder in the
// user's local application data.
std::wstring CopyFolder() {
  const std::u16string Local = marigold::GetSpecialFolderPath(marigold::fkLocalAppData);
  return std::wstring(Local.begin(), Local.end()) + L"\\Marigold";
}

} // namespace

MARIGOLD_HOST_SCENARIO("favourites-windows-behaviours", FavouritesWindowsBehaviours) {
  FavouritesStage Stage(Ctx, L"behaviours");
  StageFolder = Stage.Folder();
  const HMODULE Plug = Stage.Plug.Module();
  Check(InterposeImport(Plug, "GetFileAttributesW",
                        reinterpret_cast<const void*>(&StandInGetFileAttributesW)) &&
            InterposeImport(Plug, "FindFirstFileW",
                            reinterpret_cast<const void*>(&StandInFindFirstFileW)) &&
            InterposeImport(Plug, "GetFinalPathNameByHandleW",
                            reinterpret_cast<const void*>(&StandInGetFinalPathNameByHandleW)) &&
            InterposeImport(Plug, "ReplaceFileW",
                            reinterpret_cast<const void*>(&StandInReplaceFileW)) &&
            InterposeImport(Plug, "CreateFileW",
                            reinterpret_cast<const void*>(&StandInCreateFileW)) &&
            InterposeImport(Plug, "WriteFile", reinterpret_cast<const void*>(&StandInWriteFile)) &&
            InterposeImport(Plug, "DeleteFileW",
                            reinterpret_cast<const void*>(&StandInDeleteFileW)) &&
            InterposeImport(Plug, "MoveFileExW",
                            reinterpret_cast<const void*>(&StandInMoveFileExW)) &&
            InterposeImport(Plug, "SetFileAttributesW",
                            reinterpret_cast<const void*>(&StandInSetFileAttributesW)),
        "the plug-in's file calls go through the stand-ins");
  const std::string Former = "C:\\Work\\notes.txt\r\n-";
  const std::string New = "notes.txt\tC:\\Work\\notes.txt\r\n" + Former;
  const std::wstring OtherName = Stage.Folder() + L"-other\\Marigolds_Setting.txt";
  CreateDirectoryW((Stage.Folder() + L"-other").c_str(), nullptr);
  const std::wstring HeldText = L"ほかのプログラムが設定ファイルを開いたままにしているため";
  enum Ends : uint8_t { KeepsFormer, GetsNew };
  const struct {
    const char* Name;
    Behaviour Shows;
    DWORD Refusal;     // TemporaryRefused: the error
    int Refusals;      // and how often; -1: always, with the rewrite in place failing
    Ends After;        // the file after the row's commands
    size_t Boxes;      // error boxes of the registration
    bool CommandAfter; // one more command, which puts back what the save left
  } Rows[] = {
      // clang-format off
      {"a link to a share", Behaviour::LinkToShare, 0, 0, GetsNew, 0, false},
      {"ReplaceFileW failing with 1176", Behaviour::Replace1176, 0, 0, GetsNew, 0, false},
      {"ReplaceFileW failing with 1177", Behaviour::Replace1177, 0, 0, GetsNew, 0, false},
      {"ReplaceFileW not supported", Behaviour::ReplaceUnsupported, 0, 0, GetsNew, 0, false},
      {"an attribute look-up refused", Behaviour::Refused, 0, 0, KeepsFormer, 1, false},
      {"temporary file refused once with 64", Behaviour::TemporaryRefused, ERROR_NETNAME_DELETED, 1, GetsNew, 0, false},
      {"temporary file refused once with 32", Behaviour::TemporaryRefused, ERROR_SHARING_VIOLATION, 1, GetsNew, 0, false},
      {"temporary file refused once with 5", Behaviour::TemporaryRefused, ERROR_ACCESS_DENIED, 1, GetsNew, 0, false},
      {"temporary file refused with 64", Behaviour::TemporaryRefused, ERROR_NETNAME_DELETED, -1, KeepsFormer, 1, true},
      {"temporary file refused with 32", Behaviour::TemporaryRefused, ERROR_SHARING_VIOLATION, -1, KeepsFormer, 1, true},
      {"temporary file refused with 5", Behaviour::TemporaryRefused, ERROR_ACCESS_DENIED, -1, KeepsFormer, 1, true},
      {"deleting forbidden", Behaviour::DeletingForbidden, 0, 0, GetsNew, 0, false},
      {"a replace cut short", Behaviour::ReplaceCutShort, 0, 0, KeepsFormer, 1, true},
      {"a second name", Behaviour::HardLink, 0, 0, GetsNew, 0, false},
      {"held sharing only reading", Behaviour::HeldSharingReading, 0, 0, KeepsFormer, 1, false},
      {"held sharing nothing", Behaviour::HeldSharingNothing, 0, 0, KeepsFormer, 1, false},
      {"archive bit cleared", Behaviour::ArchiveCleared, 0, 0, GetsNew, 0, false},
      // clang-format on
  };
  for (const auto& Row : Rows) {
    const bool Linked = Row.Shows == Behaviour::LinkToShare;
    const std::wstring Folder(Linked ? ShareFolder : Stage.Folder());
    EmptyFolder(Folder);
    EmptyFolder(CopyFolder());
    DeleteFileW(OtherName.c_str());
    WriteBytes(Folder + std::wstring(SettingsName), Former);
    const std::wstring PlugIns(Linked ? LinkFolder : Stage.Folder());
    const std::wstring Settings = PlugIns + std::wstring(SettingsName);
    if (Linked)
      CheckEqual(ReadBytes(Settings), Former, "C:\\MgLink holds a link to the share's file");
    if (Row.Shows == Behaviour::HardLink)
      Check(CreateHardLinkW(OtherName.c_str(), Settings.c_str(), nullptr),
            "the settings file gets a second name");
    SettingsAttributes = FILE_ATTRIBUTE_HIDDEN;
    HANDLE Held = INVALID_HANDLE_VALUE;
    const bool HeldForGood = Row.Shows == Behaviour::HeldSharingNothing;
    if (Row.Shows == Behaviour::HeldSharingReading || HeldForGood)
      Held = CreateFileW(Settings.c_str(), GENERIC_READ | GENERIC_WRITE,
                         HeldForGood ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    Stage.Window.Answers.PlugInsFolder = std::u16string(PlugIns.begin(), PlugIns.end());
    Refusal = Row.Refusal;
    Refusals = Row.Refusals;
    ShareGone = false;
    Rewriting = nullptr;
    const bool Refused = Row.Shows == Behaviour::Refused;
    if (!Refused)
      Shown = Row.Shows;
    MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDOK});
    MenuDriver Driver(Stage.Window);
    if (HeldForGood) {
      Stage.Plug.OnCommand(Stage.Window.Handle()); // no menu: the load fails
    } else {
      Driver.Click(L"登録")
          .Then([&] { Shown = Row.Shows; }) // a refusal from the fresh read on
          .Click(L"ファイル名のみの登録");
      Stage.Run(Driver, {250, 100});
    }
    const auto Boxes = Row.Boxes ? Answerer.Wait(5000) : Answerer.Wait(0);
    const DWORD AttributesAfter = SettingsAttributes;
    Shown = Behaviour::None;
    Rewriting = nullptr;
    if (Held != INVALID_HANDLE_VALUE)
      CloseHandle(Held);
    const std::string What = std::string(" (") + Row.Name + ")";
    Check(HeldForGood != Driver.Tree.starts_with("notes.txt #1\n-\n"),
          "the menu shows the favourites, unless the load fails" + What);
    CheckEqual(Boxes.size(), Row.Boxes, "error boxes" + What);
    const std::wstring Operation =
        HeldForGood ? L"LoadAnsiStringFromFile" : L"SaveAnsiStringToFile";
    if (!Boxes.empty())
      Check(Boxes[0].Text.starts_with(L"Error:" + Operation + L"\r\n" + Settings + L"\r\n"),
            "the save error" + What);
    if (Refused && !Boxes.empty())
      CheckEqual(Boxes[0].Text,
                 L"Error:SaveAnsiStringToFile\r\n" + Settings + L"\r\n" +
                     SystemText(ERROR_ACCESS_DENIED),
                 "the save error with the system's reason" + What);
    if ((Row.Shows == Behaviour::HeldSharingReading || HeldForGood) && !Boxes.empty())
      Check(Boxes[0].Text.find(HeldText) != std::wstring::npos,
            "the box says another program has the file open" + What);
    if (Row.CommandAfter) {
      // The next command, the share back: what the save left is put back, and the user told.
      MessageBoxAnswerer Told(Stage.Window.Handle(), {IDOK});
      MenuDriver Next(Stage.Window);
      Next.IgnoreLateFocusLoss = true;
      Next.ClickOutside();
      Stage.Run(Next, {250, 100});
      const auto Restored = Told.Wait(0);
      const bool LeftACopy =
          Row.Refusal == ERROR_ACCESS_DENIED || Row.Shows == Behaviour::ReplaceCutShort;
      CheckEqual(Restored.size(), size_t{LeftACopy ? 1u : 0u}, "the user told once" + What);
      CheckEqual(ReadBytes(Folder + std::wstring(SettingsName)), Former,
                 "the next command finds every former line" + What);
      Check(Next.Tree.starts_with("notes.txt #1\n-\n"), "the next menu shows them" + What);
      for (const auto& Box : Restored)
        Check(Box.Text.starts_with(L"設定ファイル") || Box.Text.starts_with(L"前回の保存"),
              "the restore is told in Japanese first" + What);
    }
    CheckEqual(ReadBytes(Folder + std::wstring(SettingsName)), Row.After == GetsNew ? New : Former,
               "the settings file holds every line" + What);
    if (Row.Shows == Behaviour::HardLink)
      CheckEqual(ReadBytes(OtherName), New, "the second name sees the new content" + What);
    if (Row.Shows == Behaviour::ArchiveCleared)
      CheckEqual(AttributesAfter & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
                 DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
                 "hidden kept, archive set" + What);
    CheckEqual(FileNames(Folder), std::string("Marigolds_Setting.txt\n"),
               "nothing else is left beside it" + What);
    CheckEqual(FileNames(CopyFolder()), std::string(), "no copy is left behind" + What);
  }
  DeleteFileW(OtherName.c_str());
  RemoveDirectoryW((Stage.Folder() + L"-other").c_str());
}
