#include "plugin/PluginFileAccessUnit.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "lib/FileNameUnit.h"
#include "lib/FileUnit.h"
#include "lib/ShellSpecialFolderPathUnit.h"
#include "lib/TextEncoding.h"
#include "lib/VistaUnit.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/Sync.h"
#include "plugin/EditorThread.h"
#include "plugin/FavouritesCommand.h"
#include "plugin/PluginLibrary.h"
#include "plugin/UserText.h"
#include "plugin/plugin.h"
#include "text/StringRecordList.h"
#include "text/StringUnit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace marigold::plugin {

namespace {

constexpr std::u16string_view SettingsFileName = u"Marigolds_Setting.txt";
constexpr std::u16string_view LegacySettingsFileName = u"Marigolds.ini";

constexpr std::u16string_view MigrationCaption = u"Wickerbox Plugin 設定ファイル移行";
constexpr uint32_t MigrationStyle = platform::mb::YesNo | platform::mb::IconQuestion;

// The two questions differ only in their second line.
constexpr std::u16string_view QuestionFirstLine = u"設定ファイル名が変更になっています。\r\n";
constexpr std::u16string_view BothFilesLine =
    u"旧バージョン/新バージョン、両方の設定ファイルが存在します。\r\n";
constexpr std::u16string_view LegacyFileLine = u"旧バージョンの設定ファイルが存在します。\r\n";
constexpr std::u16string_view QuestionTail = u"移行しますか？\r\n"
                                             u"--------------------\r\n"
                                             u"処理内容\r\n"
                                             u"  バックアップ\r\n"
                                             u"    旧バージョン:";

// The full names the migration works on, and where a save keeps its copy.
struct SettingsFiles {
  std::u16string Settings;
  std::u16string Legacy;
  std::u16string CopyFolder;
  std::u16string SettingsBackup = GetBackupFileName(Settings);
  std::u16string LegacyBackup = GetBackupFileName(Legacy);
};

// Name in the plug-ins folder as the host gives it, before its redirection: host answers only.
std::u16string InPlugInsFolder(platform::WindowHandle Window, std::u16string_view Name) {
  return AddTrailingBackslash(GetPlugInsFolder(Window)) + std::u16string(Name);
}

SettingsFiles FilesOf(const TCommandContext& Context) {
  return {.Settings = Context.Settings, .Legacy = Context.Legacy, .CopyFolder = Context.CopyFolder};
}

std::u16string MigrationQuestion(const SettingsFiles& Files, bool BackUpBoth) {
  const std::u16string Settings = ExtractFileName(Files.Settings);
  const std::u16string Legacy = ExtractFileName(Files.Legacy);
  std::u16string Text(QuestionFirstLine);
  Text += BackUpBoth ? BothFilesLine : LegacyFileLine;
  Text += QuestionTail;
  Text += Legacy + u" >> " + ExtractFileName(Files.LegacyBackup) + u"\r\n";
  if (BackUpBoth)
    Text +=
        u"    新バージョン:" + Settings + u" >> " + ExtractFileName(Files.SettingsBackup) + u"\r\n";
  Text += u"  移行\r\n    " + Legacy + u" >> " + Settings;
  return Text;
}

bool UserAgreesToMigrate(platform::WindowHandle Window, const SettingsFiles& Files,
                         bool BackUpBoth) {
  return platform::ShowMessageBox(Window, MigrationQuestion(Files, BackUpBoth), MigrationCaption,
                                  MigrationStyle) == platform::mb::IdYes;
}

// A box about the save's copies: Text, then the settings file, then each copy after Label.
void TellAboutCopies(platform::WindowHandle Window, std::u16string Text, std::u16string_view Path,
                     std::u16string_view Label, const std::vector<std::u16string>& Copies) {
  Text += InUserLanguage(u"\r\n\r\n設定ファイル: ", u"\r\n\r\nSettings file: ");
  Text += Path;
  for (const std::u16string& Copy : Copies) {
    Text += Label;
    Text += Copy;
  }
  platform::ShowMessageBox(Window, Text, u"Marigold", platform::mb::IconWarning);
}

void TellRestored(platform::WindowHandle Window, const TSaveRecovery& Recovery,
                  std::u16string_view Path) {
  const bool Restored = Recovery.Kind == TSaveRecovery::Restored;
  std::u16string Text(
      Restored
          ? InUserLanguage(
                u"設定ファイルが見つからなかったため、前回の保存で残ったコピーから元に戻しました。",
                u"The settings file was missing, so it was restored from the copy an earlier "
                u"save left.")
          : InUserLanguage(u"前回の保存が設定ファイルの書き換えの途中で止まっていたため、"
                           u"書き換える前の内容をコピーから元に戻しました。",
                           u"An earlier save stopped halfway through rewriting the settings "
                           u"file, so its content from before that save was restored from the "
                           u"copy."));
  TellAboutCopies(Window, std::move(Text), Path,
                  InUserLanguage(u"\r\n復元元のコピー: ", u"\r\nRestored from: "), {Recovery.From});
}

void TellNotOurs(platform::WindowHandle Window, const std::vector<std::u16string>& Copies,
                 std::u16string_view Path) {
  std::u16string Text(InUserLanguage(
      u"設定ファイルの横に、このユーザーの保存が作ったものではないコピーがあります。"
      u"別のコンピューターや別のユーザーのものかもしれないため、使わずにそのまま残しています。"
      u"不要なら確認してから削除してください。この案内は一度だけ表示します。",
      u"Beside the settings file lie copies that no save of this user made. They may be another "
      u"computer's or another user's, so they were neither used nor removed. Check them and "
      u"delete them if they are not needed. This is shown once."));
  TellAboutCopies(Window, std::move(Text), Path, InUserLanguage(u"\r\nコピー: ", u"\r\nCopy: "),
                  Copies);
}

// The file's bytes as List's text, read in the encoding they show.
void SetTextOf(TCommonStringRecordList& List, const std::string& Bytes) {
  List.SetText(DecodeText(Bytes, DetectTextEncoding(Bytes)));
}

// Loads the file's text into List off the editor's thread.
void LoadInto(TCommonStringRecordList& List, std::u16string_view Path) {
  SetTextOf(List,
            RunAnswering<std::string>(Path, SettingsReadTimeoutMs, [Path = std::u16string(Path)] {
              return LoadSettingsBytes(Path);
            }));
}

// Replaces an old backup and renames File to it; the system's error when File is still in place.
std::error_code MoveToBackup(const std::u16string& File, const std::u16string& Backup) {
  if (platform::FileExists(Backup))
    (void)platform::RemoveFile(Backup); // a backup that stays makes the rename fail and tell
  return platform::RenameFile(File, Backup);
}

// Whether the file is there, on the thread that asks; a look-up that cannot tell stops the
// command before anything is written, since taking it for absence would replace the file.
bool PresentHere(std::u16string_view Path) {
  const auto Present = PresenceOf(Path);
  if (!Present)
    throw LoadError(Path, Present.Error());
  return *Present == Presence::File;
}

// PresentHere off the editor's thread.
bool IsPresent(std::u16string_view Path) {
  return RunAnswering<bool>(Path, SettingsReadTimeoutMs,
                            [Path = std::u16string(Path)] { return PresentHere(Path); });
}

// SaveSettingsFile off the editor's thread, waited for to its end: what the command reports is
// what happened to the file.
void SaveAnswering(const SettingsFiles& Files, std::string_view Data, SaveMode Mode) {
  (void)RunAnswering<bool>(Files.Settings, platform::WaitWithoutBound,
                           [Files, Data = std::string(Data), Mode] {
                             SaveSettingsFile(Files.Settings, Data, Mode, Files.CopyFolder);
                             return true;
                           });
}

// The migration's work on the files, shared by the editor's thread and the thread that does it.
struct TMigration {
  enum Phase : uint8_t { Reading, Writing, GivenUp };
  std::atomic<Phase> State{Reading};
  std::string Bytes; // what the settings file holds afterwards

  void Migrate(const SettingsFiles& Files) {
    // One editor at a time: another that asked the question meanwhile finds the migration done.
    const TSettingsLock Lock(Files.Settings, SettingsLockTimeoutMs);
    if (!PresentHere(Files.Legacy)) {
      Bytes = LoadSettingsBytes(Files.Settings);
      return;
    }
    // Looked at again under the lock: a settings file another editor has made since is backed
    // up too, never overwritten.
    const bool BackUpBoth = PresentHere(Files.Settings);
    // The legacy file's bytes become the settings file as they are, in their own encoding.
    Bytes = LoadSettingsBytes(Files.Legacy);
    // The editor may have given up waiting and told the user so: then nothing is written.
    auto Expected = Reading;
    if (!State.compare_exchange_strong(Expected, Writing))
      return;
    // From here to the save, or the put-back, even when the editor gives up meanwhile: a file
    // left under its backup name alone would take the favourites out of the menu.
    const bool LegacyMoved = platform::Succeeded(MoveToBackup(Files.Legacy, Files.LegacyBackup));
    if (BackUpBoth) {
      if (const std::error_code Refused = MoveToBackup(Files.Settings, Files.SettingsBackup)) {
        // Saving now would destroy the only copy of the current settings. Put the legacy file
        // back, so that the next command offers the migration again, and report the settings
        // file.
        if (LegacyMoved)
          (void)platform::RenameFile(Files.LegacyBackup, Files.Legacy);
        throw SaveError(Files.Settings, Refused);
      }
    }
    SaveSettingsFile(Files.Settings, Bytes, SaveMode::CreateOnly, Files.CopyFolder);
  }
};

// The migration off the editor's thread, under the settings lock. The editor gives up after the
// lock's wait and a read, as a registration does; the files are then left alone, or, once the
// backups have begun, the migration goes on by itself to its end.
void Migrate(TCommonStringRecordList& List, const SettingsFiles& Files) {
  const auto Shared = std::make_shared<TMigration>();
  RunAnsweringUntil(
      Files.Settings, SettingsLockTimeoutMs + SettingsReadTimeoutMs,
      [Shared, Files] { Shared->Migrate(Files); },
      [&Shared] {
        auto Expected = TMigration::Reading;
        (void)Shared->State.compare_exchange_strong(Expected, TMigration::GivenUp);
        return true;
      });
  SetTextOf(List, Shared->Bytes);
}

void StartEmpty(TCommonStringRecordList& List, const SettingsFiles& Files) {
  List.SetText(u"");
  SaveAnswering(Files, "", SaveMode::CreateOnly);
}

} // namespace

namespace {

// The capacity of the first query, and of the one more that follows an answer filling it: the
// longest path Windows takes.
constexpr size_t FirstCapacity = 50;
constexpr size_t LargestCapacity = 32768;
// How much of a value too long to use its error box shows.
constexpr size_t ShownUnits = 60;

struct THostAnswer {
  std::u16string Text;
  bool Full; // the text reaches the capacity: it may be cut
};

// "PlugInsFolder" asked with a size word of 2 * Capacity bytes. The buffer holds as many units
// as the word counts bytes, plus a terminator, so that a host taking the word for a count of
// characters cannot write past it either.
THostAnswer AskPlugInsFolder(platform::WindowHandle Window, size_t Capacity) {
  std::u16string Buffer(2 * Capacity + 1, u'\0');
  uint32_t BufferSize = static_cast<uint32_t>(2 * Capacity);
  QueryHostSetting(Window, 0x7FFFFF00, 0, u"PlugInsFolder", 1, Buffer.data(), &BufferSize, 0);
  Buffer.back() = u'\0';
  std::u16string Text(Buffer.data());
  // A host counting bytes leaves room for its terminator: Capacity - 1 units may be cut too.
  const bool Full = Text.size() + 1 >= Capacity;
  return {std::move(Text), Full};
}

[[noreturn]] void RefuseTooLongFolder(std::u16string_view Value) {
  const std::u16string Head(HeadOfText(Value, ShownUnits));
  throw Exception(
      std::u16string(InUserLanguage(
          u"エディターの設定「PlugInsFolder」(プラグインフォルダー) が長すぎるため、"
          u"設定ファイルの場所がわかりません。何も作成していません。\r\n設定の先頭: ",
          u"The editor's setting \"PlugInsFolder\" (the plug-ins folder) is too long to "
          u"be read, so the settings file cannot be found. Nothing was created.\r\n"
          u"It begins: ")) +
      Head + u"…");
}

} // namespace

std::u16string GetPlugInsFolderSetting(platform::WindowHandle Window) {
  THostAnswer Answer = AskPlugInsFolder(Window, FirstCapacity);
  // A cut folder is another folder: the favourites would seem lost, and new ones go there.
  if (Answer.Full)
    Answer = AskPlugInsFolder(Window, LargestCapacity);
  if (Answer.Full)
    RefuseTooLongFolder(Answer.Text);
  return std::move(Answer.Text);
}

std::u16string GetPlugInsFolder(platform::WindowHandle Window) {
  const std::u16string EditorFolder = ExtractFilePath(GetEditorPath());
  std::u16string Folder = GetPlugInsFolderSetting(Window);
  if (Folder.empty())
    Folder = EditorFolder + u"PlugIns";
  if (IsValidRelativePath(Folder))
    Folder = ResolveRelativePath(RemoveTrailingBackslash(EditorFolder), Folder);
  return Folder;
}

std::u16string GetSettingsFileName(platform::WindowHandle Window) {
  return VistaRedirectPath(InPlugInsFolder(Window, SettingsFileName));
}

std::u16string GetLegacySettingsFileName(platform::WindowHandle Window) {
  return VistaRedirectPath(InPlugInsFolder(Window, LegacySettingsFileName));
}

TCommandContext MakeCommandContext(platform::WindowHandle Window,
                                   const platform::WorkStarter& Start) {
  // The host once; the redirection (a roaming profile may be on a share) and the special folder
  // off the editor's thread, as a read.
  const std::u16string Folder = AddTrailingBackslash(GetPlugInsFolder(Window));
  const std::u16string Settings = Folder + std::u16string(SettingsFileName);
  const std::u16string Legacy = Folder + std::u16string(LegacySettingsFileName);
  return RunAnswering<TCommandContext>(
      Settings, SettingsReadTimeoutMs,
      [=] {
        return TCommandContext{.Window = Window,
                               .Settings = VistaRedirectPath(Settings),
                               .Legacy = VistaRedirectPath(Legacy),
                               .CopyFolder = GetSaveCopyFolder()};
      },
      Start);
}

std::u16string GetBackupFileName(std::u16string_view Path) {
  const std::u16string Extension = ExtractFileExt(Path);
  const std::u16string Suffix =
      EnsurePrefix(RemovePrefix(Extension, u".", /*IgnoreCase=*/false), u"_", /*IgnoreCase=*/false);
  return std::u16string(Path.substr(0, Path.size() - Extension.size())) + Suffix + u".bak";
}

void CreateSettingsFolder(std::u16string_view Path) {
  CreateFolderWithParents(RemoveTrailingBackslash(ExtractFilePath(Path)));
}

TKeepResult SaveSettingsFile(std::u16string_view Path, std::string_view Data, SaveMode Mode,
                             std::u16string_view CopyFolder, VersionWhy Why,
                             std::optional<std::string_view> Current) {
  TKeepResult Kept;
  Kept.Outcome = TKeepResult::Unchanged;
  // Only what a write would replace is kept: a file that is not there has nothing to lose, and
  // one that cannot be read now is the save's to report.
  if (Mode != SaveMode::CreateOnly) {
    try {
      const std::string Read = Current ? std::string() : LoadSettingsBytes(Path);
      Kept = KeepVersion(Path, Current ? *Current : std::string_view(Read), Why, CopyFolder,
                         platform::LocalTimeNow());
    } catch (const Exception& Error) {
      if (!platform::IsAbsent(Error.Code())) {
        Kept.Outcome = TKeepResult::Failed;
        Kept.Error = Error.Code();
      }
    }
  }
  CreateSettingsFolder(Path);
  SaveAnsiStringToFile(Path, Data, Mode, CopyFolder);
  return Kept;
}

TKeepResult RestoreSettingsVersion(std::u16string_view Path, std::u16string_view VersionPath) {
  const std::string Bytes = LoadAnsiStringFromFile(VersionPath);
  const TSettingsLock Lock(Path, SettingsLockTimeoutMs);
  return SaveSettingsFile(Path, Bytes, SaveMode::ReplaceOrCreate, GetSaveCopyFolder(),
                          VersionWhy::BeforeRestore);
}

std::u16string GetSaveCopyFolder() {
  const std::u16string Local = GetSpecialFolderPath(fkLocalAppData);
  return Local.empty() ? Local : AddTrailingBackslash(Local) + u"Marigold";
}

std::string LoadSettingsBytes(std::u16string_view Path) {
  return LoadAnsiStringFromFile(Path);
}

namespace {

// What a save left that RecoverSettingsFile found (Left) put right.
void Recover(const TCommandContext& Context, TSaveLeft Left) {
  if (Left == TSaveLeft::Nothing)
    return;
  const auto Recover = [&](uint32_t LockTimeoutMs) {
    return RunAnswering<TSaveRecovery>(
        Context.Settings, LockTimeoutMs + SettingsReadTimeoutMs,
        [Path = Context.Settings, CopyFolder = Context.CopyFolder, LockTimeoutMs] {
          const TSettingsLock Lock(Path, LockTimeoutMs);
          return RecoverInterruptedSave(Path, CopyFolder);
        });
  };
  TSaveRecovery Recovery;
  if (Left == TSaveLeft::Mend) {
    Recovery = Recover(SettingsLockTimeoutMs);
  } else {
    try {
      Recovery = Recover(0);
    } catch (const Exception&) {
      return; // held, or refused for now: the next command tidies
    }
  }
  if (Recovery.Kind != TSaveRecovery::None)
    TellRestored(Context.Window, Recovery, Context.Settings);
  if (!Recovery.NotOurs.empty())
    TellNotOurs(Context.Window, Recovery.NotOurs, Context.Settings);
}

// What the first look at the settings folder found.
struct TFirstLook {
  TSaveLeft Left = TSaveLeft::Nothing;
  bool Legacy = false, Current = false; // looked at only where a save left nothing
  std::optional<std::string> Bytes;     // the settings file's, read where it alone is there
};

// The usual command's every look at the folder as one step off the editor's thread: what a save
// left, which files are there and, with only the settings file there, its bytes. Given up only
// when one call into the folder has not answered within SettingsReadTimeoutMs, as when each was
// a step of its own.
TFirstLook LookFirst(const SettingsFiles& Files, const platform::WorkStarter& Start) {
  struct TOutcome {
    std::atomic<platform::SteadyClock::rep> LastAnswer{
        platform::SteadyClock::now().time_since_epoch().count()};
    TFirstLook Look;
    std::exception_ptr Error;
    void Answered() { LastAnswer = platform::SteadyClock::now().time_since_epoch().count(); }
  };
  const auto Shared = std::make_shared<TOutcome>();
  platform::BackgroundWork Work(
      [Shared, Files] {
        try {
          TFirstLook& Look = Shared->Look;
          Look.Left = SaveLeftWork(Files.Settings, Files.CopyFolder);
          Shared->Answered();
          if (Look.Left != TSaveLeft::Nothing)
            return;
          Look.Legacy = PresentHere(Files.Legacy);
          Shared->Answered();
          Look.Current = PresentHere(Files.Settings);
          Shared->Answered();
          if (!Look.Legacy && Look.Current)
            Look.Bytes = LoadSettingsBytes(Files.Settings);
        } catch (...) {
          Shared->Error = std::current_exception();
        }
      },
      Start);
  constexpr auto Bound = std::chrono::milliseconds(SettingsReadTimeoutMs);
  for (;;) {
    const platform::SteadyClock::time_point Last{
        platform::SteadyClock::duration(Shared->LastAnswer.load())};
    const auto Left =
        std::chrono::ceil<std::chrono::milliseconds>(Last + Bound - platform::SteadyClock::now())
            .count();
    if (Left <= 0 && Shared->LastAnswer.load() == Last.time_since_epoch().count())
      throw NotAnsweringError(Files.Settings, SettingsReadTimeoutMs);
    if (Work.WaitAnswering(static_cast<uint32_t>(std::max<int64_t>(Left, 0))))
      break;
  }
  if (Shared->Error)
    std::rethrow_exception(Shared->Error);
  return std::move(Shared->Look);
}

} // namespace

void RecoverSettingsFile(const TCommandContext& Context) {
  // Off the editor's thread, as every look into the settings folder or at a user folder: first a
  // look without the lock. Only a mend the menu depends on (a missing or torn file) waits for the
  // lock; tidying takes it only when it is free, and is else left to a later command.
  Recover(Context, RunAnswering<TSaveLeft>(Context.Settings, SettingsReadTimeoutMs,
                                           [Path = Context.Settings, Copies = Context.CopyFolder] {
                                             return SaveLeftWork(Path, Copies);
                                           }));
}

void LoadSettingsWithMigration(const TCommandContext& Context, TCommonStringRecordList& List,
                               const platform::WorkStarter& Start) {
  const SettingsFiles Files = FilesOf(Context);
  const TFirstLook Look = LookFirst(Files, Start);
  if (Look.Bytes) {
    SetTextOf(List, *Look.Bytes);
    return;
  }
  bool Legacy = Look.Legacy, Current = Look.Current;
  if (Look.Left != TSaveLeft::Nothing) {
    Recover(Context, Look.Left);
    Legacy = IsPresent(Files.Legacy);
    Current = IsPresent(Files.Settings);
  }
  if (Legacy) {
    if (UserAgreesToMigrate(Context.Window, Files, Current))
      Migrate(List, Files);
    else if (Current)
      LoadInto(List, Files.Settings);
    else
      StartEmpty(List, Files);
  } else if (Current) {
    LoadInto(List, Files.Settings);
  } else {
    StartEmpty(List, Files);
  }
}

} // namespace marigold::plugin
