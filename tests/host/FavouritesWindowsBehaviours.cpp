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

#include <atomic>
#include <string_view>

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
    CheckEqual(FileNames(CopyFolder()), std::string(), "no copy is left behind" + What);
  }
  DeleteFileW(OtherName.c_str());
  RemoveDirectoryW((Stage.Folder() + L"-other").c_str());
}
