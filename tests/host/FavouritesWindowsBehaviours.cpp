// The Windows failures of tests/support/WindowsFailureRows.h, put in front of the real plug-in by
// pointing its imports at stand-ins: a settings file that is a link to a share (its own directory
// entry says 0 bytes, its final path is \\?\UNC\...), ReplaceFileW that gets half-way or is not
// supported or refused while another program holds the file, a refused look-up, temporary file or
// mending move, a rewrite in place that fails after a few bytes and stays failed, a folder that
// forbids deleting, a replace cut short; and what Wine shows
// itself: a real second name, a file another program holds, a cleared archive bit.

#include "FavouritesSupport.h"
#include "Interpose.h"
#include "support/WindowsFailureRows.h"

#include "plugin/FavouritesCommand.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/ShellSpecialFolderPathUnit.h"

using namespace host;

namespace {

namespace failures = marigold::failures;
using failures::Shows;
namespace Error = failures::Error;

std::atomic<const failures::WindowsFailureRow*> Shown{nullptr};
bool Showing(Shows What) {
  const auto* Row = Shown.load();
  return Row && Row->What == What;
}
// The error of the row shown.
DWORD ShownError() {
  return static_cast<DWORD>(Shown.load()->Error);
}
std::atomic<int> Refusals{0};
std::atomic<bool> ShareGone{false};
std::atomic<HANDLE> Rewriting{nullptr};
std::wstring StageFolder; // set before any stand-in runs
// ArchiveCleared: the settings file's attributes as Windows keeps them (Wine reports the archive
// bit on every file): ReplaceFileW keeps them, SetFileAttributesW sets them.
std::atomic<DWORD> SettingsAttributes{0};

// The copies' rows: deletes of a replace's backup refused (a scanner holds it) this many times
// (-1: always), and the listing of the copies beside the settings file refused with this error.
std::atomic<int> BackupDeleteRefusals{0};
std::atomic<DWORD> ListingRefusedWith{0};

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
  return Showing(Shows::LinkToShare) && IsSettingsFile(Name) && StartsWithNoCase(Name, LinkFolder);
}

DWORD WINAPI StandInGetFileAttributesW(LPCWSTR Name) {
  static const auto Real = RealKernel32<decltype(GetFileAttributesW)>("GetFileAttributesW");
  if (Showing(Shows::LookupRefused) && IsSettingsFile(Name)) {
    SetLastError(ShownError()); // a scanner, a delete in progress, a share
    return INVALID_FILE_ATTRIBUTES;
  }
  const DWORD Attributes = Real(Name);
  if (Showing(Shows::ArchiveCleared) && IsSettingsFile(Name) &&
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
  if (Showing(Shows::TemporaryRefused) && InStage(Name)) {
    if (Disposition == CREATE_NEW && Refusals != 0) {
      if (Refusals > 0)
        --Refusals;
      return Refuse(ShownError());
    }
    // A share that went does not come back for the write-back.
    if (IsSettingsFile(Name) && (Access & GENERIC_WRITE) && ShareGone)
      return Refuse(Error::NetNameDeleted);
  }
  // The creator's own handle may delete; nobody may by name.
  if (Showing(Shows::DeletingForbidden) && InStage(Name) &&
      ((Access & DELETE) || (Flags & FILE_FLAG_DELETE_ON_CLOSE)) &&
      GetFileAttributesW(Name) != INVALID_FILE_ATTRIBUTES)
    return Refuse(ShownError());
  const HANDLE File = Real(Name, Access, Share, Security, Disposition, Flags, Template);
  if (Showing(Shows::TemporaryRefused) && Shown.load()->ShareGoes && IsSettingsFile(Name) &&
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
  SetLastError(Error::NetNameDeleted);
  return FALSE;
}

BOOL WINAPI StandInSetFileAttributesW(LPCWSTR Name, DWORD Attributes) {
  static const auto Real = RealKernel32<decltype(SetFileAttributesW)>("SetFileAttributesW");
  if (Showing(Shows::ArchiveCleared) && IsSettingsFile(Name))
    SettingsAttributes = Attributes;
  return Real(Name, Attributes);
}

BOOL WINAPI StandInDeleteFileW(LPCWSTR Name) {
  static const auto Real = RealKernel32<decltype(DeleteFileW)>("DeleteFileW");
  if (Showing(Shows::DeletingForbidden) && InStage(Name)) {
    SetLastError(ShownError());
    return FALSE;
  }
  if (BackupDeleteRefusals != 0 && InStage(Name) &&
      std::wstring_view(Name).find(L".~b") != std::wstring_view::npos) {
    if (BackupDeleteRefusals > 0)
      --BackupDeleteRefusals;
    SetLastError(Error::SharingViolation); // open elsewhere without delete sharing
    return FALSE;
  }
  return Real(Name);
}

BOOL WINAPI StandInMoveFileExW(LPCWSTR From, LPCWSTR To, DWORD Flags) {
  static const auto Real = RealKernel32<decltype(MoveFileExW)>("MoveFileExW");
  if ((Showing(Shows::DeletingForbidden) && InStage(From)) || Showing(Shows::ReplaceCutShort)) {
    SetLastError(Error::AccessDenied);
    return FALSE;
  }
  // Another program has the file open: a move over it is refused.
  if (Showing(Shows::MoveRefusedAfterHalfway) && InStage(To) && Refusals != 0) {
    if (Refusals > 0)
      --Refusals;
    SetLastError(ShownError());
    return FALSE;
  }
  return Real(From, To, Flags);
}

// A link's own entry, as Windows describes it: no size, the reparse-point bit.
HANDLE WINAPI StandInFindFirstFileW(LPCWSTR Name, LPWIN32_FIND_DATAW Data) {
  static const auto Real = RealKernel32<decltype(FindFirstFileW)>("FindFirstFileW");
  if (const DWORD Refused = ListingRefusedWith;
      Refused && InStage(Name) && std::wstring_view(Name).ends_with(L".~*")) {
    SetLastError(Refused);
    return INVALID_HANDLE_VALUE;
  }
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
  if (!Showing(Shows::LinkToShare) || !StartsWithNoCase(Final, Shared))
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
  const auto* Row = Shown.load();
  if (!Row)
    return Real(Replaced, Replacement, Backup, Flags, Exclude, Reserved);
  DWORD Answer = ShownError();
  switch (Row->What) {
  case Shows::ReplaceRefused: // nothing moved, both files keep their names
    if (Refusals == 0)
      return Real(Replaced, Replacement, Backup, Flags, Exclude, Reserved);
    if (Refusals > 0)
      --Refusals;
    break;
  case Shows::MoveRefusedAfterHalfway:
    Answer = Error::UnableToMoveReplacement;
    [[fallthrough]];
  case Shows::ReplaceLeavesReplacement: // with a backup name, both files keep theirs
    if (!Backup)
      DeleteFileW(Replaced);
    break;
  case Shows::ReplaceMovesTargetAway: // the replaced file is under the backup name now
  case Shows::ReplaceCutShort:
    if (Backup)
      MoveFileExW(Replaced, Backup, MOVEFILE_REPLACE_EXISTING);
    else if (Row->What == Shows::ReplaceMovesTargetAway)
      DeleteFileW(Replaced);
    break;
  case Shows::ReplaceUnsupported: // a redirector or share without the operation
  case Shows::DeletingForbidden:
    break;
  default:
    return Real(Replaced, Replacement, Backup, Flags, Exclude, Reserved);
  }
  SetLastError(Answer);
  return FALSE;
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

// Points the plug-in's file calls at the stand-ins.
bool InterposeFileCalls(HMODULE Plug) {
  return InterposeImport(Plug, "GetFileAttributesW",
                         reinterpret_cast<const void*>(&StandInGetFileAttributesW)) &&
         InterposeImport(Plug, "FindFirstFileW",
                         reinterpret_cast<const void*>(&StandInFindFirstFileW)) &&
         InterposeImport(Plug, "GetFinalPathNameByHandleW",
                         reinterpret_cast<const void*>(&StandInGetFinalPathNameByHandleW)) &&
         InterposeImport(Plug, "ReplaceFileW",
                         reinterpret_cast<const void*>(&StandInReplaceFileW)) &&
         InterposeImport(Plug, "CreateFileW", reinterpret_cast<const void*>(&StandInCreateFileW)) &&
         InterposeImport(Plug, "WriteFile", reinterpret_cast<const void*>(&StandInWriteFile)) &&
         InterposeImport(Plug, "DeleteFileW", reinterpret_cast<const void*>(&StandInDeleteFileW)) &&
         InterposeImport(Plug, "MoveFileExW", reinterpret_cast<const void*>(&StandInMoveFileExW)) &&
         InterposeImport(Plug, "SetFileAttributesW",
                         reinterpret_cast<const void*>(&StandInSetFileAttributesW));
}
} // namespace

namespace {

// The plug-in's folder for copies kept while it rewrites a file in place: its own folder in the
// user's local application data.
std::wstring CopyFolder() {
  const std::u16string Local = marigold::GetSpecialFolderPath(marigold::fkLocalAppData);
  return std::wstring(Local.begin(), Local.end()) + L"\\Marigold";
}

// The versions the plug-in keeps of each settings file, in a folder per file under "versions".
std::wstring VersionsRoot() {
  return CopyFolder() + L"\\versions";
}
void RemoveVersions() {
  WIN32_FIND_DATAW Data{};
  const HANDLE Find = FindFirstFileW((VersionsRoot() + L"\\*").c_str(), &Data);
  if (Find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring Name = Data.cFileName;
      if ((Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && Name != L"." && Name != L"..") {
        EmptyFolder(VersionsRoot() + L"\\" + Name);
        RemoveDirectoryW((VersionsRoot() + L"\\" + Name).c_str());
      }
    } while (FindNextFileW(Find, &Data));
    FindClose(Find);
  }
  RemoveDirectoryW(VersionsRoot().c_str());
}
// The contents of every version kept, each followed by "|".
std::string VersionContents(const std::wstring& Folder = VersionsRoot()) {
  std::string Contents;
  WIN32_FIND_DATAW Data{};
  const HANDLE Find = FindFirstFileW((Folder + L"\\*").c_str(), &Data);
  if (Find == INVALID_HANDLE_VALUE)
    return Contents;
  do {
    const std::wstring Path = Folder + L"\\" + Data.cFileName;
    if (Data.cFileName[0] == L'.')
      continue;
    Contents += Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? VersionContents(Path)
                                                                 : ReadBytes(Path) + "|";
  } while (FindNextFileW(Find, &Data));
  FindClose(Find);
  return Contents;
}

} // namespace

MARIGOLD_HOST_SCENARIO("favourites-windows-behaviours", FavouritesWindowsBehaviours) {
  FavouritesStage Stage(Ctx, L"behaviours");
  StageFolder = Stage.Folder();
  const HMODULE Plug = Stage.Plug.Module();
  Check(InterposeFileCalls(Plug), "the plug-in's file calls go through the stand-ins");
  const std::string Former = "C:\\Work\\notes.txt\r\n-";
  const std::string New = "notes.txt\tC:\\Work\\notes.txt\r\n" + Former;
  const std::wstring OtherName = Stage.Folder() + L"-other\\Marigolds_Setting.txt";
  CreateDirectoryW((Stage.Folder() + L"-other").c_str(), nullptr);
  const std::wstring HeldText =
      InUiLanguage(L"ほかのプログラムが設定ファイルを開いたままにしています。",
                   L"Another program has the settings file open.");
  for (const auto& Row : failures::WindowsFailureRows) {
    if (!(Row.RunsOn & failures::Host))
      continue;
    const bool Linked = Row.What == Shows::LinkToShare;
    const std::wstring Folder(Linked ? ShareFolder : Stage.Folder());
    EmptyFolder(Folder);
    EmptyFolder(CopyFolder());
    RemoveVersions();
    DeleteFileW(OtherName.c_str());
    WriteBytes(Folder + std::wstring(SettingsName), Former);
    const std::wstring PlugIns(Linked ? LinkFolder : Stage.Folder());
    const std::wstring Settings = PlugIns + std::wstring(SettingsName);
    if (Linked)
      CheckEqual(ReadBytes(Settings), Former, "C:\\MgLink holds a link to the share's file");
    if (Row.What == Shows::SecondName)
      Check(CreateHardLinkW(OtherName.c_str(), Settings.c_str(), nullptr),
            "the settings file gets a second name");
    SettingsAttributes = FILE_ATTRIBUTE_HIDDEN;
    HANDLE Held = INVALID_HANDLE_VALUE;
    const bool HeldForGood = Row.What == Shows::HeldSharingNothing;
    if (Row.What == Shows::HeldSharingReading || HeldForGood)
      Held = CreateFileW(Settings.c_str(), GENERIC_READ | GENERIC_WRITE,
                         HeldForGood ? 0 : FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    Stage.Window.Answers.PlugInsFolder = std::u16string(PlugIns.begin(), PlugIns.end());
    Refusals = Row.Times;
    ShareGone = false;
    Rewriting = nullptr;
    const bool Refused = Row.What == Shows::LookupRefused;
    if (!Refused)
      Shown = &Row;
    MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDOK});
    MenuDriver Driver(Stage.Window);
    if (HeldForGood) {
      Stage.Plug.OnCommand(Stage.Window.Handle()); // no menu: the load fails
    } else {
      Driver.Click(L"登録")
          .Then([&] { Shown = &Row; }) // a refusal from the fresh read on
          .Click(L"ファイル名のみの登録");
      Stage.Run(Driver, {250, 100});
    }
    const auto Boxes = Row.Fails ? Answerer.Wait(5000) : Answerer.Wait(0);
    const DWORD AttributesAfter = SettingsAttributes;
    Shown = nullptr;
    Rewriting = nullptr;
    if (Held != INVALID_HANDLE_VALUE)
      CloseHandle(Held);
    const std::string What = std::string(" (") + Row.Name + ")";
    Check(HeldForGood != Driver.Tree.starts_with("notes.txt #1\n-\n"),
          "the menu shows the favourites, unless the load fails" + What);
    CheckEqual(Boxes.size(), size_t{Row.Fails}, "error boxes" + What);
    const std::wstring Operation =
        HeldForGood ? L"LoadAnsiStringFromFile" : L"SaveAnsiStringToFile";
    if (!Boxes.empty())
      Check(Boxes[0].Text.find(L"\r\n\r\nError:" + Operation + L"\r\n" + Settings + L"\r\n") !=
                std::wstring::npos,
            "plain words, then the save error" + What);
    if (Refused && !Boxes.empty())
      Check(Boxes[0].Text.ends_with(L"\r\n\r\nError:SaveAnsiStringToFile\r\n" + Settings + L"\r\n" +
                                    SystemText(static_cast<DWORD>(Row.Error))),
            "the save error with the system's reason" + What);
    if ((Row.What == Shows::HeldSharingReading || HeldForGood ||
         Row.What == Shows::ReplaceRefused) &&
        !Boxes.empty())
      Check(Boxes[0].Text.find(HeldText) != std::wstring::npos,
            "the box says another program has the file open" + What);
    if (Row.Fails) {
      // The next command, the share back: what the save left is put back, and the user told.
      MessageBoxAnswerer Told(Stage.Window.Handle(), {IDOK});
      MenuDriver Next(Stage.Window);
      Next.IgnoreLateFocusLoss = true;
      Next.ClickOutside();
      Stage.Run(Next, {250, 100});
      const auto Restored = Told.Wait(0);
      const bool LeftACopy = Row.Leaves != failures::Left::Nothing;
      CheckEqual(Restored.size(), size_t{LeftACopy ? 1u : 0u}, "the user told once" + What);
      CheckEqual(ReadBytes(Folder + std::wstring(SettingsName)), Former,
                 "the next command finds every former line" + What);
      Check(Next.Tree.starts_with("notes.txt #1\n-\n"), "the next menu shows them" + What);
      for (const auto& Box : Restored)
        Check(Box.Text.starts_with(InUiLanguage(L"設定ファイル", L"The settings file")) ||
                  Box.Text.starts_with(InUiLanguage(L"前回の保存", L"An earlier save")),
              "the restore is told in the user's language" + What);
    }
    CheckEqual(ReadBytes(Folder + std::wstring(SettingsName)),
               Row.After == failures::Ends::New ? New : Former,
               "the settings file holds every line" + What);
    if (Row.What == Shows::SecondName)
      CheckEqual(ReadBytes(OtherName), New, "the second name sees the new content" + What);
    if (Row.What == Shows::ArchiveCleared)
      CheckEqual(AttributesAfter & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
                 DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
                 "hidden kept, archive set" + What);
    CheckEqual(FileNames(Folder), std::string("Marigolds_Setting.txt\n"),
               "nothing else is left beside it" + What);
    CheckEqual(FileNames(CopyFolder()),
               std::string(GetFileAttributesW(VersionsRoot().c_str()) != INVALID_FILE_ATTRIBUTES
                               ? "versions\n"
                               : ""),
               "no copy is left behind" + What);
    // Every write of the plug-in keeps what it replaces first.
    if (ReadBytes(Folder + std::wstring(SettingsName)) == New)
      CheckEqual(VersionContents(), Former + "|", "a version kept before the save" + What);
  }
  DeleteFileW(OtherName.c_str());
  RemoveDirectoryW((Stage.Folder() + L"-other").c_str());
}

namespace {

// What the copies' rows expect a command to show: the boxes, each by its first words.
constexpr std::wstring_view NotOursBox = L"設定ファイルの横に、このユーザーの保存が作ったもの";
// Parts of the boxes' texts: a restore's first words, and the load error's own line, which follows
// the explanation in the user's language.
constexpr std::wstring_view RestoredBox = L"設定ファイルが見つからなかったため";
constexpr std::wstring_view LoadErrorBox = L"\r\nError:LoadAnsiStringFromFile\r\n";

struct CopyRow {
  const char* Name;
  int Saves;          // registrations whose replace's backup stays (a scanner holds it)
  int DeletesRefused; // -1: every one of those saves; else that many deletes in all
  bool Planted;       // a complete copy no save of ours made
  bool HandEdit;      // a rewrite in place cut short, then the file edited by hand
  bool Missing;       // the settings file deleted before the commands
  bool Huge;          // the copy then grows to 1.5 GB
  DWORD Listing;      // the first command's listing of the copies refused with this error
  bool LockHeld;      // another editor window holds the lock during the first command
  std::vector<std::wstring_view> FirstBoxes, SecondBoxes;
  int Holds;         // the file's content after the second command: after that many saves;
                     // -1 the hand edit; -2 none of ours (an empty start)
  size_t LeftBeside; // files beside the settings file at the end
};

} // namespace

// The copies a save leaves, as a later command of the shipped DLL finds them: only this user's
// recorded copies are used, the newest first and never over a present file; others stay and are
// named once; tidying never makes a menu wait, and a refused listing is an error.
MARIGOLD_HOST_SCENARIO("favourites-windows-copies", FavouritesWindowsCopies) {
  FavouritesStage Stage(Ctx, L"copies");
  StageFolder = Stage.Folder();
  Check(InterposeFileCalls(Stage.Plug.Module()),
        "the plug-in's file calls go through the stand-ins");
  const std::wstring Settings = Stage.SettingsFile();
  const std::u16string Settings16(Settings.begin(), Settings.end());
  const std::string Former = "C:\\Work\\notes.txt\r\n-", HandEdit = "C:\\Work\r\n";
  // "planted", its size and CRC-32 in a save's name for a copy kept while rewriting in place.
  const std::wstring Planted = Settings + L".~c000000077034e4960000000469a8d393.0001";
  const failures::WindowsFailureRow* CutShort = nullptr;
  for (const auto& Row : failures::WindowsFailureRows)
    if (Row.What == Shows::TemporaryRefused && Row.ShareGoes && Row.Error == Error::AccessDenied)
      CutShort = &Row;
  Check(CutShort != nullptr, "a row for a rewrite in place cut short");

  // clang-format off
  const CopyRow Rows[] = {
      {"a planted copy", 0, 0, true, false, false, false, 0, false, {NotOursBox}, {}, 0, 1},
      {"a copy from before a hand edit", 0, 0, false, true, false, false, 0, false, {}, {}, -1, 0},
      {"the missing file with copies of three ages", 3, -1, false, false, true, false, 0, false, {RestoredBox}, {}, 2, 0},
      {"older copies beside a present file", 3, -1, false, false, false, false, 0, false, {}, {}, 3, 0},
      {"a delete refused once, the lock held", 1, 1, false, false, false, false, 0, true, {}, {}, 1, 0},
      {"a refused listing with 5", 1, -1, false, false, true, false, Error::AccessDenied, false, {LoadErrorBox}, {RestoredBox}, 0, 0},
      {"a refused listing with 64", 1, -1, false, false, true, false, Error::NetNameDeleted, false, {LoadErrorBox}, {RestoredBox}, 0, 0},
      {"a huge copy", 1, -1, false, false, true, true, 0, false, {NotOursBox}, {}, -2, 1},
  };
  // clang-format on
  for (const CopyRow& Row : Rows) {
    const std::string What = std::string(" (") + Row.Name + ")";
    EmptyFolder(Stage.Folder());
    EmptyFolder(CopyFolder());
    RemoveVersions();
    RemoveDirectoryW(CopyFolder().c_str()); // a user who has saved nothing yet
    WriteBytes(Settings, Former);
    std::vector<std::string> Ages{Former};
    const auto Register = [&](
                              std::u16string File, size_t Boxes,
                              std::function<void()> Then = [] {}) {
      Stage.Window.Answers.FileName = File;
      MessageBoxAnswerer Answerer(Stage.Window.Handle(), {IDOK});
      MenuDriver Driver(Stage.Window);
      Driver.Click(L"登録").Then(Then).Click(L"ファイル名のみの登録");
      Stage.Run(Driver, {250, 100});
      CheckEqual(Answerer.Wait(Boxes ? 5000 : 0).size(), Boxes, "boxes of a registration" + What);
      Ages.push_back(ReadBytes(Settings));
    };
    BackupDeleteRefusals = Row.DeletesRefused;
    for (int Save = 1; Save <= Row.Saves; ++Save)
      Register(u"C:\\Work\\v" + std::u16string(1, static_cast<char16_t>(u'0' + Save)) + u".txt", 0);
    BackupDeleteRefusals = 0;
    if (Row.HandEdit) {
      Refusals = CutShort->Times;
      ShareGone = false;
      Register(u"C:\\Work\\notes.txt", 1, [&] { Shown = CutShort; });
      Shown = nullptr;
      Rewriting = nullptr;
      ShareGone = false;
      WriteBytes(Settings, HandEdit);
    }
    if (Row.Planted)
      WriteBytes(Planted, "planted");
    if (Row.Missing)
      Check(DeleteFileW(Settings.c_str()), "the settings file deleted" + What);
    if (Row.Huge) {
      // The one file beside the missing settings file: the backup of the save.
      const std::string Name = FileNames(Stage.Folder());
      CheckEqual(static_cast<size_t>(std::count(Name.begin(), Name.end(), '\n')), size_t{1},
                 "one copy" + What);
      {
        const std::wstring Copy =
            Stage.Folder() + L"\\" + std::wstring(Name.begin(), Name.end() - 1);
        const HANDLE File =
            CreateFileW(Copy.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER Size{};
        Size.QuadPart = 1536LL << 20;
        Check(File != INVALID_HANDLE_VALUE && SetFilePointerEx(File, Size, nullptr, FILE_BEGIN) &&
                  SetEndOfFile(File),
              "the copy grows to 1.5 GB" + What);
        CloseHandle(File);
      }
    }
    const std::string BesideBefore = FileNames(Stage.Folder());

    // Two commands: the first as the row shows it, the second with nothing in the way.
    std::vector<std::wstring_view> Expected[] = {Row.FirstBoxes, Row.SecondBoxes};
    for (int Command = 0; Command < 2; ++Command) {
      const std::string Which = Command ? " second" : " first";
      std::optional<marigold::plugin::TSettingsLock> Held;
      if (Command == 0 && Row.LockHeld)
        Held.emplace(Settings16, 0);
      ListingRefusedWith = Command == 0 ? Row.Listing : 0;
      // One answer more than expected: a box too many is counted, not left open.
      MessageBoxAnswerer Told(Stage.Window.Handle(),
                              std::vector<int>(Expected[Command].size() + 1, IDOK));
      const bool Fails = !Expected[Command].empty() && Expected[Command][0] == LoadErrorBox;
      MenuDriver Next(Stage.Window);
      Next.IgnoreLateFocusLoss = true;
      if (Fails) {
        Stage.Plug.OnCommand(Stage.Window.Handle()); // no menu: the look fails
      } else {
        Next.ClickOutside();
        Stage.Run(Next, {250, 100});
      }
      const auto Boxes = Told.Wait(0);
      ListingRefusedWith = 0;
      Held.reset();
      CheckEqual(Boxes.size(), Expected[Command].size(),
                 "boxes of the" + Which + " command" + What);
      for (size_t I = 0; I < Boxes.size() && I < Expected[Command].size(); ++I)
        Check(Boxes[I].Text.find(Expected[Command][I]) != std::wstring::npos,
              "the" + Which + " command's box " + Utf8(Boxes[I].Text.substr(0, 40)) + What);
      Check(Next.Tree.empty() == Fails, "a menu unless the command fails" + Which + What);
      if (Fails)
        Check(!FileExistsW(Settings), "no empty start while copies are unseen" + What);
      if (Command == 0 && (Row.LockHeld || Fails))
        CheckEqual(FileNames(Stage.Folder()), BesideBefore, "the copies wait" + What);
    }

    const std::string Holds = Row.Holds == -1   ? HandEdit
                              : Row.Holds == -2 ? std::string()
                                                : Ages[static_cast<size_t>(Row.Holds)];
    CheckEqual(ReadBytes(Settings), Holds, "the settings file's content" + What);
    const std::string Beside = FileNames(Stage.Folder());
    CheckEqual(static_cast<size_t>(std::count(Beside.begin(), Beside.end(), '\n')),
               1 + Row.LeftBeside, "files left beside the settings file" + What);
    if (Row.Planted)
      CheckEqual(ReadBytes(Planted), std::string("planted"), "the planted copy left" + What);
    const std::string Kept = FileNames(CopyFolder());
    CheckEqual(Kept.find(".r"), std::string::npos, "no save record left" + What);
  }
  EmptyFolder(Stage.Folder());
  EmptyFolder(CopyFolder());
}
