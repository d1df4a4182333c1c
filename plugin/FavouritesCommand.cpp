#include "plugin/FavouritesCommand.h"

#include "base/Errors.h"
#include "base/TextFormat.h"
#include "lib/FileNameUnit.h"
#include "lib/FileUnit.h"
#include "lib/Retry.h"
#include "lib/TextEncoding.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/Lock.h"
#include "platform/Menu.h"
#include "platform/Process.h"
#include "platform/Wait.h"
#include "plugin/EditorThread.h"
#include "plugin/FavouritesFinder.h"
#include "plugin/FavouritesMenu.h"
#include "plugin/PluginFileAccessUnit.h"
#include "plugin/PluginLibrary.h"
#include "plugin/plugin.h"
#include "text/StringRecordList.h"
#include "text/StringSearchUnit.h"
#include "text/StringUnit.h"
#include "text/SystemError.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace marigold::plugin {

using platform::AppendMenuEntry;
using platform::AppendSubmenu;
using platform::MenuGrayed;
using platform::MenuHandle;
using platform::MenuSeparator;
using platform::MenuString;
using platform::UniqueMenu;
using platform::WindowHandle;

namespace {

constexpr std::u16string_view Quote = u"\"";

// The fixed entries after the favourites, in the order they are appended; entry Offset has the
// id N + Offset, N being the number of lines. Without a Form it opens the settings file.
struct TFixedEntry {
  int32_t Offset;
  std::u16string_view Caption;
  bool InRegisterMenu; // in the 登録 submenu: needs an active file
  bool NeedsSelection; // and a selection
  std::optional<RegisterForm> Form;
};
constexpr TFixedEntry FixedEntries[] = {
    {4, RegisterSearchCaption, true, true, RegisterForm::Search},
    {3, RegisterLineCaption, true, false, RegisterForm::LineNumber},
    {2, RegisterFileCaption, true, false, RegisterForm::FileOnly},
    {1, EditSettingsCaption, false, false, std::nullopt},
};

// The caret's line counted from 1, in decimal.
std::u16string CaretLineNumber(WindowHandle Window) {
  TCaretPosition Position{};
  GetCaretPosition(Window, Position);
  return Decimal(static_cast<int64_t>(Position.Y) + 1);
}

// The search form's command line at its longest fits what a command line carries (32,767 units
// with its terminator): the editor's path (as Windows takes it without the long-path form) and
// the active file's path in quotes, " /ff ", the search text in quotes with every unit escaped;
// the 15,830 units left over are room for a longer editor path.
static_assert(1 + 260 + 3 + ActiveFileNameCapacity + 1 + 5 + 2 * SelectionLimit + 2 + 1 + 15830 <=
              32767);

uint32_t EnabledWhen(bool Condition) {
  return Condition ? MenuString : MenuGrayed;
}

void ReportUnstorableName(WindowHandle Owner, std::u16string_view FileName, TextEncoding Encoding,
                          std::u16string_view Settings) {
  const bool Japanese = platform::UserInterfaceIsJapanese();
  // ANSI is named as the guide and the checker name it.
  const std::u16string Name =
      Encoding == TextEncoding::Ansi
          ? std::u16string(Japanese ? u"シフト JIS (ANSI)"
                                    : u"ANSI (Shift_JIS on Japanese Windows)")
          : EncodingName(Encoding);
  std::u16string Text = Japanese ? u"「" : u"\"";
  Text.append(FileName);
  Text.append(Japanese ? u"」は、設定ファイルの文字コード ("
                       : u"\" has characters the settings file's encoding (");
  Text.append(Name);
  Text.append(Japanese ? u") で保存できない文字を含むため、登録できません。\r\n"
                         u"設定ファイルを UTF-8 で保存し直すと登録できます。\r\n\r\n設定ファイル: "
                       : u") cannot store, so it cannot be registered.\r\n"
                         u"Save the settings file as UTF-8 to register it.\r\n\r\nSettings file: ");
  Text.append(Settings);
  platform::ShowMessageBox(Owner, Text, u"Marigold", platform::mb::IconWarning);
}

// A registration's work on the settings file, shared by the editor's thread and the one that
// does it.
struct TRegistration {
  enum Phase : uint8_t { Reading, Saving, GivenUp };
  std::atomic<Phase> State{Reading};
  std::optional<TextEncoding> Unstorable; // the line cannot be written in the file's encoding

  // The file as it is now, not as the menu was built from it: whatever another program wrote
  // meanwhile stays. Its bytes are kept as they are; only the new line is added in front.
  void Register(const TCommandContext& Context, const std::u16string& Line) {
    const std::u16string& Settings = Context.Settings;
    CreateSettingsFolder(Settings); // for the lock file beside the file, and the save
    // From the read to the save no other editor registers: none loses a line.
    const TSettingsLock Lock(Settings, SettingsLockTimeoutMs);
    const auto Present = PresenceOf(Settings);
    if (!Present) // taken for absent, the file would be replaced by the one new line
      throw SaveError(Settings, Present.Error());
    const bool Stands = *Present == Presence::File;
    const std::string Former = Stands ? LoadSettingsBytes(Settings) : std::string();
    const TextEncoding Encoding = DetectTextEncoding(Former);
    const std::string_view Mark = ByteOrderMark(Encoding);
    // Trimmed as a whole text: no blanks before the new line, none after the last line.
    std::string_view Rest =
        TrimBlankUnits(std::string_view(Former).substr(Mark.size()), Encoding, /*Front=*/false);
    std::u16string Head = TrimBlanksAndControls(Line);
    if (Head.empty())
      Rest = TrimBlankUnits(Rest, Encoding, /*Front=*/true);
    else if (!Rest.empty())
      Head = Line.substr(Line.find(Head.front())) + u"\r\n"; // its own end stays inside
    const std::optional<std::string> Encoded = EncodeTextExactly(Head, Encoding);
    if (!Encoded) {
      Unstorable = Encoding;
      return;
    }
    // The editor may have given up waiting and told the user so: then nothing is written.
    auto Expected = Reading;
    if (!State.compare_exchange_strong(Expected, Saving))
      return;
    SaveSettingsFile(Settings, std::string(Mark) + *Encoded + std::string(Rest),
                     Stands ? SaveMode::ReplaceOrCreate : SaveMode::CreateOnly, Context.CopyFolder,
                     VersionWhy::BeforeRegistration, Former);
  }
};

} // namespace

std::u16string SettingsLockName(std::u16string_view Path) {
  const uint64_t Hash = CaseFoldedPathHash(Path);
  std::u16string Name = u"Marigold.Settings.";
  AppendHex(Name, Hash, 16, HexCase::Upper);
  return Name;
}

namespace {

constexpr std::u16string_view LockFileSuffix = u".lock";

// The file the settings file Path leads to, where its lock lies.
std::u16string LockedFile(std::u16string_view Path) {
  const auto Target = LinkTarget(Path);
  if (!Target)
    throw SaveError(Path, Target.Error());
  return *Target;
}

// A folder or a link under the lock file's name: no lock file can be made there, and a link's
// target is not ours to hold or delete. Waiting would not change it.
bool IsFolderOrLink(const platform::Result<uint32_t>& Attributes) {
  return Attributes &&
         (*Attributes & (platform::AttributeDirectory | platform::AttributeReparsePoint)) != 0;
}

EInOutError PlantedAtLockError(std::u16string_view LockFile) {
  const std::u16string Name(LockFile);
  return EInOutError(
      platform::UserInterfaceIsJapanese()
          ? u"設定ファイルのロック用ファイル " + Name +
                u" の場所にフォルダー (またはリンク) があるため、設定ファイルを書き換えられません。"
                u"それを削除してから、もう一度実行してください。"
          : u"A folder (or a link) lies where the settings file's lock file " + Name +
                u" belongs, so the settings file cannot be rewritten. Delete it, then try again.");
}

} // namespace

std::u16string SettingsLockFileName(std::u16string_view Path) {
  return LockedFile(Path) + std::u16string(LockFileSuffix);
}

TSettingsLock::TSettingsLock(std::u16string_view Path, uint32_t TimeoutMs) {
  const std::u16string Target = LockedFile(Path);
  const std::u16string LockFile = Target + std::u16string(LockFileSuffix);
  const RetryPace Pace{.Pause = std::chrono::milliseconds(20),
                       .Deadline = LookupClock::now() + std::chrono::milliseconds(TimeoutMs)};
  if (IsFolderOrLink(platform::FileAttributes(LockFile)))
    throw PlantedAtLockError(LockFile);
  // Refused while no lock file is there: the folder takes no new file, unless the holder's lock
  // file was just on its way out (delete pending), which one more try tells.
  int RefusedWithoutFile = 0;
  bool Refused = false, Planted = false;
  auto File = Retried(
      Pace, [&] { return platform::OpenLockFile(LockFile); },
      [&](std::error_code Error) {
        const auto Attributes = platform::FileAttributes(LockFile);
        if (IsFolderOrLink(Attributes))
          Planted = true;
        else if (!platform::IsBusy(Error))
          Refused = true;
        else if (platform::IsNotFound(Attributes.Error()))
          Refused = ++RefusedWithoutFile == 3;
        else
          RefusedWithoutFile = 0; // held by another editor: wait
        return !Refused && !Planted;
      });
  if (File) {
    FFile = std::move(*File);
    return;
  }
  if (Planted)
    throw PlantedAtLockError(LockFile);
  if (!Refused)
    throw SaveError(Path, File.Error());
  // The folder takes no lock file: a lock for this session stands in.
  FSessionLock = std::make_unique<platform::NamedLock>(SettingsLockName(Target), TimeoutMs);
  if (FSessionLock->Error())
    throw SaveError(Path, FSessionLock->Error());
}

TSettingsLock::~TSettingsLock() = default;

void RunProgram(std::u16string_view ProgramPath, std::u16string_view Arguments) {
  std::u16string CommandLine = EncloseWith(ProgramPath, Quote, /*IgnoreCase=*/false);
  if (!Arguments.empty()) {
    CommandLine += u' ';
    CommandLine += Arguments;
  }
  (void)platform::StartProcess(std::move(CommandLine)); // the editor reports nothing either
}

std::u16string CleanSelection(std::u16string_view Selected) {
  return ReplaceStrings(Selected, {u"\t", u"\r\n", u"\r", u"\n"}, {u" ", u" ", u"", u""},
                        /*IgnoreCase=*/false, /*ReplaceAll=*/true);
}

std::u16string QuoteSearchText(std::u16string_view S) {
  // The command-line rule: 2n backslashes before a quote (or the closing quote) stand for n.
  std::u16string Doubled;
  Doubled.reserve(S.size());
  for (size_t I = 0; I < S.size();) {
    if (S[I] != u'\\') {
      Doubled += S[I++];
      continue;
    }
    const size_t RunEnd = std::min(S.find_first_not_of(u'\\', I), S.size());
    const size_t Count = RunEnd - I;
    const bool BeforeQuote = RunEnd == S.size() || S[RunEnd] == u'"';
    Doubled.append(BeforeQuote ? 2 * Count : Count, u'\\');
    I = RunEnd;
  }
  // Always a closing quote of its own: an escaped text may already end in one.
  // Appended, not summed: GCC 12 at -O3 warns (-Wrestrict) about a sum of two temporaries here.
  std::u16string Quoted(Quote);
  Quoted += ReplaceStrings(Doubled, {Quote}, {u"\\\""}, /*IgnoreCase=*/false, /*ReplaceAll=*/true);
  Quoted += Quote;
  return Quoted;
}

void OpenFavourite(const TCommonStringRecordList& Lines, int32_t Index) {
  // The same trimmed text the menu entry was made from, so the entry opens what it shows.
  const TFavouriteEntry Entry = CheckedFavouriteEntry(TrimBlanksAndControls(Lines.GetItem(Index)),
                                                      LookupClock::now() + LookupDeadline);
  const std::u16string QuotedPath =
      EncloseWith(Entry.Line.ExpandedPath, Quote, /*IgnoreCase=*/false);
  // Not answered in time: opened as a file, and the editor says what it finds there.
  if (Entry.Kind == FavouriteKind::File || Entry.Kind == FavouriteKind::Unanswered)
    RunProgram(GetEditorPath(), FormatFavouriteTarget(QuotedPath, Entry.Line.Options));
  else if (Entry.Kind == FavouriteKind::Folder)
    RunProgram(GetEditorPath(), QuotedPath);
}

void RegisterActiveFile(const TCommandContext& Context, std::u16string_view FileName,
                        std::u16string_view Selected, RegisterForm Form) {
  const WindowHandle Window = Context.Window;
  const std::u16string S1 = CleanSelection(Selected);
  const std::u16string Name = ExtractFileName(FileName);
  // A name such as "%X%.txt" is the file's own, not a variable to put in when the line is read.
  const std::u16string Path = EscapePercentSigns(FileName);
  std::u16string Line;
  switch (Form) {
  case RegisterForm::FileOnly:
    Line = FormatFavouriteLine(JoinStrings(u" ", {Name, S1}, joSkipEmpty), Path, {});
    break;
  case RegisterForm::LineNumber: {
    // Asked once for the label and once for the target, as the host sees it.
    const std::u16string LabelLine = CaretLineNumber(Window);
    Line = FormatFavouriteLine(JoinStrings(u" ", {Name, S1, u"Line:" + LabelLine}, joSkipEmpty),
                               Path, u"l " + CaretLineNumber(Window));
    break;
  }
  case RegisterForm::Search:
    Line = FormatFavouriteLine(JoinStrings(u" ", {Name, S1}, joSkipEmpty), Path,
                               u"ff " + QuoteSearchText(S1));
    break;
  }

  // Off the editor's thread: another editor may hold the lock for seconds, and a folder on a
  // server that is gone does not answer at all. Until the save begins the editor gives up after
  // the lock's wait and a read; once it has begun, it waits for its end, so that what it reports
  // is what happened to the file.
  const std::u16string& Settings = Context.Settings;
  const auto Shared = std::make_shared<TRegistration>();
  RunAnsweringUntil(
      Settings, SettingsLockTimeoutMs + SettingsReadTimeoutMs,
      [Shared, Context, Line] { Shared->Register(Context, Line); },
      [&Shared] {
        auto Expected = TRegistration::Reading;
        return Shared->State.compare_exchange_strong(Expected, TRegistration::GivenUp);
      });
  // Told once the lock is free: another editor would wait for it as long as the box is open.
  if (Shared->Unstorable)
    ReportUnstorableName(Window, FileName, *Shared->Unstorable, Settings);
}

void RunFavouritesCommand(WindowHandle Window) {
  // The menu appears at most this long after the command started, whatever the targets do; the
  // look-up threads get ready while the file is read.
  TTargetLookups Lookups(LookupClock::now() + LookupDeadline);
  // The steps on the settings file take look-up threads, already started.
  const TCommandContext Context = MakeCommandContext(Window, TTargetLookups::Starter());
  TCommonStringRecordList Lines;
  LoadSettingsWithMigration(Context, Lines, TTargetLookups::Starter());
  const std::u16string FileName = GetActiveFileName(Window);

  const TFavouritesMenu Favourites = BuildFavouritesMenu(Lines, Lookups);
  const MenuHandle Root = Favourites.Root();
  const int64_t N = Lines.Count();
  // An entry the system refuses to append is left out; the rest of the menu still works.
  if (N != 0)
    (void)AppendMenuEntry(Root, MenuSeparator, 0, {});
  // Only the length before the menu: a huge selection would hold it up or exhaust memory.
  const int32_t SelectionLength = GetSelectionLength(Window);
  const std::u16string Selected =
      FetchSelectedText(Window, SelectionLength <= SelectionLimit ? SelectionLength : 0);

  UniqueMenu Register = ValueOrThrow(platform::CreatePopup(), u"Error:CreatePopupMenu");
  const MenuHandle RegisterMenu = Register.get();
  if (platform::Succeeded(
          AppendSubmenu(Root, EnabledWhen(!FileName.empty()), RegisterMenu, RegisterCaption)))
    (void)Register.release(); // now Root's
  for (const TFixedEntry& Entry : FixedEntries) {
    const bool Enabled = !Entry.InRegisterMenu ||
                         (!FileName.empty() && (!Entry.NeedsSelection || !Selected.empty()));
    (void)AppendMenuEntry(Entry.InRegisterMenu ? RegisterMenu : Root, EnabledWhen(Enabled),
                          static_cast<uintptr_t>(N + Entry.Offset), Entry.Caption);
  }
  (void)AppendMenuEntry(Root, MenuSeparator, 0, {});
  (void)AppendMenuEntry(Root, MenuString, 0, CancelCaption);

  const int64_t Chosen = ChooseFromMenu(Root, Lines, Window);
  if (Chosen >= 1 && Chosen <= N) {
    OpenFavourite(Lines, static_cast<int32_t>(Chosen - 1));
    return;
  }
  for (const TFixedEntry& Entry : FixedEntries) {
    if (Chosen != N + Entry.Offset)
      continue;
    if (Entry.Form)
      RegisterActiveFile(Context, FileName, Selected, *Entry.Form);
    else
      RunProgram(GetEditorPath(), EncloseWith(Context.Settings, Quote, /*IgnoreCase=*/false));
  }
}

} // namespace marigold::plugin
