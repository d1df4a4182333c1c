#include "plugin/PluginFileAccessUnit.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "lib/FileNameUnit.h"
#include "lib/FileUnit.h"
#include "lib/ShellSpecialFolderPathUnit.h"
#include "lib/StringRecordList.h"
#include "lib/StringUnit.h"
#include "lib/TextEncoding.h"
#include "lib/VistaUnit.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "plugin/EditorThread.h"
#include "plugin/FavouritesCommand.h"
#include "plugin/PluginLibrary.h"
#include "plugin/UserText.h"
#include "plugin/plugin.h"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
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

// The full names the migration works on.
struct SettingsFiles {
  std::u16string Settings;
  std::u16string Legacy;
  std::u16string SettingsBackup = GetBackupFileName(Settings);
  std::u16string LegacyBackup = GetBackupFileName(Legacy);
};

// Name in the plug-ins folder as the host gives it, before its redirection: host answers only.
std::u16string InPlugInsFolder(std::u16string_view Name) {
  return AddTrailingBackslash(GetPlugInsFolder(HostWindow)) + std::u16string(Name);
}

// The redirection out of Program Files looks at the disk (a roaming profile may be on a share):
// off the editor's thread, as a read.
std::u16string RedirectAnswering(const std::u16string& Name) {
  return RunAnswering<std::u16string>(Name, SettingsReadTimeoutMs,
                                      [Name] { return VistaRedirectPath(Name); });
}

// The host is asked on the editor's thread; the redirection of both names is one step off it.
SettingsFiles FindSettingsFiles() {
  const std::u16string Settings = InPlugInsFolder(SettingsFileName);
  const std::u16string Legacy = InPlugInsFolder(LegacySettingsFileName);
  return RunAnswering<SettingsFiles>(Settings, SettingsReadTimeoutMs, [Settings, Legacy] {
    return SettingsFiles{.Settings = VistaRedirectPath(Settings),
                         .Legacy = VistaRedirectPath(Legacy)};
  });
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

bool UserAgreesToMigrate(const SettingsFiles& Files, bool BackUpBoth) {
  return platform::ShowMessageBox(HostWindow, MigrationQuestion(Files, BackUpBoth),
                                  MigrationCaption, MigrationStyle) == platform::mb::IdYes;
}

void TellRestored(const TSaveRecovery& Recovery, std::u16string_view Path) {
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
  Text += InUserLanguage(u"\r\n\r\n設定ファイル: ", u"\r\n\r\nSettings file: ");
  Text += Path;
  Text += InUserLanguage(u"\r\n復元元のコピー: ", u"\r\nRestored from: ");
  Text += Recovery.From;
  platform::ShowMessageBox(HostWindow, Text, u"Marigold", platform::mb::IconWarning);
}

void TellNotOurs(const std::vector<std::u16string>& Copies, std::u16string_view Path) {
  std::u16string Text(InUserLanguage(
      u"設定ファイルの横に、このユーザーの保存が作ったものではないコピーがあります。"
      u"別のコンピューターや別のユーザーのものかもしれないため、使わずにそのまま残しています。"
      u"不要なら確認してから削除してください。この案内は一度だけ表示します。",
      u"Beside the settings file lie copies that no save of this user made. They may be another "
      u"computer's or another user's, so they were neither used nor removed. Check them and "
      u"delete them if they are not needed. This is shown once."));
  Text += InUserLanguage(u"\r\n\r\n設定ファイル: ", u"\r\n\r\nSettings file: ");
  Text += Path;
  for (const std::u16string& Copy : Copies) {
    Text += InUserLanguage(u"\r\nコピー: ", u"\r\nCopy: ");
    Text += Copy;
  }
  platform::ShowMessageBox(HostWindow, Text, u"Marigold", platform::mb::IconWarning);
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
void SaveAnswering(std::u16string_view Path, std::string_view Data, SaveMode Mode) {
  (void)RunAnswering<bool>(Path, platform::WaitWithoutBound,
                           [Path = std::u16string(Path), Data = std::string(Data), Mode] {
                             SaveSettingsFile(Path, Data, Mode);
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
    SaveSettingsFile(Files.Settings, Bytes, SaveMode::CreateOnly);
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
  SaveAnswering(Files.Settings, "", SaveMode::CreateOnly);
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

std::u16string GetSettingsFileName() {
  return VistaRedirectPath(InPlugInsFolder(SettingsFileName));
}

std::u16string GetLegacySettingsFileName() {
  return VistaRedirectPath(InPlugInsFolder(LegacySettingsFileName));
}

std::u16string GetSettingsFileNameAnswering() {
  return RedirectAnswering(InPlugInsFolder(SettingsFileName));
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
                             VersionWhy Why) {
  const std::u16string StateFolder = GetSaveCopyFolder();
  TKeepResult Kept;
  Kept.Outcome = TKeepResult::Unchanged;
  // Only what a write would replace is kept: a file that is not there has nothing to lose, and
  // one that cannot be read now is the save's to report.
  if (Mode != SaveMode::CreateOnly) {
    try {
      Kept = KeepVersion(Path, LoadSettingsBytes(Path), Why, StateFolder, platform::LocalTimeNow());
    } catch (const Exception& Error) {
      if (!platform::IsAbsent(Error.Code())) {
        Kept.Outcome = TKeepResult::Failed;
        Kept.Error = Error.Code();
      }
    }
  }
  CreateSettingsFolder(Path);
  SaveAnsiStringToFile(Path, Data, Mode, StateFolder);
  return Kept;
}

TKeepResult RestoreSettingsVersion(std::u16string_view Path, std::u16string_view VersionPath) {
  const std::string Bytes = LoadAnsiStringFromFile(VersionPath);
  const TSettingsLock Lock(Path, SettingsLockTimeoutMs);
  return SaveSettingsFile(Path, Bytes, SaveMode::ReplaceOrCreate, VersionWhy::BeforeRestore);
}

std::u16string GetSaveCopyFolder() {
  const std::u16string Local = GetSpecialFolderPath(fkLocalAppData);
  return Local.empty() ? Local : AddTrailingBackslash(Local) + u"Marigold";
}

std::string LoadSettingsBytes(std::u16string_view Path) {
  return LoadAnsiStringFromFile(Path);
}

void RecoverSettingsFile(std::u16string_view Path) {
  // Off the editor's thread, as every look into the settings folder or at a user folder: first a
  // look without the lock. Only a mend the menu depends on (a missing or torn file) waits for the
  // lock; tidying takes it only when it is free, and is else left to a later command.
  const std::u16string CopyFolder = GetSaveCopyFolder();
  const TSaveLeft Left = RunAnswering<TSaveLeft>(
      Path, SettingsReadTimeoutMs,
      [Path = std::u16string(Path), CopyFolder] { return SaveLeftWork(Path, CopyFolder); });
  if (Left == TSaveLeft::Nothing)
    return;
  const auto Recover = [&](uint32_t LockTimeoutMs) {
    return RunAnswering<TSaveRecovery>(Path, LockTimeoutMs + SettingsReadTimeoutMs,
                                       [Path = std::u16string(Path), CopyFolder, LockTimeoutMs] {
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
    TellRestored(Recovery, Path);
  if (!Recovery.NotOurs.empty())
    TellNotOurs(Recovery.NotOurs, Path);
}

void LoadSettingsWithMigration(TCommonStringRecordList& List) {
  const SettingsFiles Files = FindSettingsFiles();
  RecoverSettingsFile(Files.Settings);
  const bool Legacy = IsPresent(Files.Legacy);
  const bool Current = IsPresent(Files.Settings);
  if (Legacy) {
    if (UserAgreesToMigrate(Files, Current))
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
