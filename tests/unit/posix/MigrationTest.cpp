/*
 * Tests for LoadSettingsWithMigration, which loads the plug-in's settings file into a string list.
 * When a legacy file sits beside the settings file, it first asks one yes/no question; on yes, the
 * legacy text becomes the settings file and both old files go to backups that replace earlier
 * ones. The Migration fixture records every message box through platform::standin and returns a
 * chosen answer. It points the host executable at D:\Ed\Ed.exe, so the plug-ins folder is
 * D:\Ed\PlugIns. Each test compares a snapshot of that folder with what it expects, or with a
 * snapshot taken before a failure, to check that nothing was lost or half moved.
 */
#include "StorageTestSupport.h"
#include "unit/common/MigrationDialogTexts.h"

#include "base/Errors.h"
#include "plugin/PluginFileAccessUnit.h"
#include "plugin/PluginLibrary.h"
#include "text/StringRecordList.h"

#include <map>
#include <utility>
#include <vector>

using namespace marigold;

using namespace marigold::plugin;

namespace {

// These four paths lie in the plug-ins folder that SetUp's host executable resolves to; Folder()
// reports them by bare file name.
constexpr std::u16string_view Settings = u"D:\\Ed\\PlugIns\\Marigolds_Setting.txt";
constexpr std::u16string_view SettingsBackup = u"D:\\Ed\\PlugIns\\Marigolds_Setting_txt.bak";
constexpr std::u16string_view Legacy = u"D:\\Ed\\PlugIns\\Marigolds.ini";
constexpr std::u16string_view LegacyBackup = u"D:\\Ed\\PlugIns\\Marigolds_ini.bak";

// "あ" CR LF "x" in code page 932, and the lines of a current settings file.
const std::string LegacyBytes = "\x82\xa0\r\nx";
// Two lines, the second starting with a tab, so a load of it gives a Count of 2 and the text back
// unchanged.
const std::string CurrentBytes = "C:\\a.txt\r\n\tD:\\b\r\n";

// The plug-ins folder after both files were migrated: the legacy text in place, both backed up.
const std::map<std::string, std::string> BothMigrated = {
    {"Marigolds_ini.bak", LegacyBytes},
    {"Marigolds_Setting_txt.bak", CurrentBytes},
    {"Marigolds_Setting.txt", LegacyBytes}};

// Values the answer callback returns from a question; the tests also return 0 and expect it to be
// handled like IdNo.
constexpr int IdYes = 6, IdNo = 7;

// Each test starts from an empty file root with the host executable set; FList starts non-empty so
// a load can be seen to replace its text, and a failed load to leave it alone.
class Migration : public StorageTest {
protected:
  void SetUp() override {
    StorageTest::SetUp();
    platform::standin::SetHostExecutablePath(u"D:\\Ed\\Ed.exe");
    // A successful load must drop this line, and UnreadableLegacyFileStopsBeforeAnythingIsRenamed
    // expects it still there after a failure.
    FList.SetText(u"left over\r\n");
  }

  void AnswerDialog(int Answer) {
    // Every later message box gets Answer, whatever its text, until a test installs another
    // callback.
    platform::standin::SetMessageBoxAnswer([Answer](const auto&) { return Answer; });
  }
  const std::vector<platform::standin::MessageBoxCall>& Dialogs() {
    return platform::standin::MessageBoxCalls();
  }
  // Checks that exactly one question was asked, with the fixed caption and style, owned by the
  // address of FWindow handed in through MakeCommandContext.
  void ExpectOneDialog(const std::u16string& Text) {
    ASSERT_EQ(Dialogs().size(), 1u);
    EXPECT_EQ(Dialogs()[0].Text, Text);
    EXPECT_EQ(Dialogs()[0].Caption, u"Wickerbox Plugin 設定ファイル移行");
    EXPECT_EQ(Dialogs()[0].Style, 0x24u);
    EXPECT_EQ(Dialogs()[0].Owner, &FWindow);
  }
  // Every file in the plug-ins folder with its bytes.
  std::map<std::string, std::string> Folder() {
    std::map<std::string, std::string> Files;
    // directory_iterator throws if the folder is missing, so tests that may leave no plug-ins
    // folder do not call this; subfolders show as "<folder>" instead of bytes.
    for (const auto& Entry : std::filesystem::directory_iterator(Native(u"D:\\Ed\\PlugIns")))
      Files[Entry.path().filename().string()] =
          Entry.is_directory() ? "<folder>" : ReadNative(Entry.path());
    return Files;
  }
  void WriteBoth() {
    Write(Settings, CurrentBytes);
    Write(Legacy, LegacyBytes);
  }

  // Only its address is used, as the dialog owner passed through the command context.
  int FWindow = 0;
  TCommonStringRecordList FList;
};

TEST_F(Migration, OnlySettingsFileIsLoadedWithoutAQuestion) {
  Write(Settings, CurrentBytes);
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(FList.Text(), u"C:\\a.txt\r\n\tD:\\b\r\n");
  EXPECT_EQ(FList.Count(), 2);
  EXPECT_EQ(Folder(),
            (std::map<std::string, std::string>{{"Marigolds_Setting.txt", CurrentBytes}}));
}

// Only the folder exists; the load creates a zero-byte settings file and asks nothing.
TEST_F(Migration, NeitherFileStartsAnEmptySettingsFile) {
  std::filesystem::create_directories(Native(u"D:\\Ed\\PlugIns"));
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(FList.Count(), 0);
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"Marigolds_Setting.txt", ""}}));
}

TEST_F(Migration, FolderWithTheSettingsNameCountsAsMissingAndCannotBeCreated) {
  // A folder at the settings path counts as no settings file, so no question is asked; writing the
  // empty file then fails and the folder stays.
  std::filesystem::create_directories(Native(Settings));
  try {
    LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& Error) {
    EXPECT_EQ(Error.Message(), u"Error:SaveAnsiStringToFile\r\n" + std::u16string(Settings));
  }
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(std::filesystem::is_directory(Native(Settings)));
}

TEST_F(Migration, LegacyFileAnsweredYesBecomesTheSettingsFile) {
  Write(Legacy, LegacyBytes);
  // The old backup is replaced by the legacy bytes, and no settings backup appears because there
  // was no settings file to back up.
  Write(LegacyBackup, "older backup");
  AnswerDialog(IdYes);
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  ExpectOneDialog(LegacyFileQuestion);
  EXPECT_EQ(FList.Text(), u"あ\r\nx");
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"Marigolds_ini.bak", LegacyBytes},
                                                          {"Marigolds_Setting.txt", LegacyBytes}}));
}

// A legacy file saved as UTF-8 reads as such and becomes the settings file byte for byte.
TEST_F(Migration, LegacyFileInUtf8KeepsItsBytes) {
  // The bytes carry a byte-order mark; the expected text shows an invalid byte read as U+FFFD
  // while the file itself is copied unchanged.
  const std::string Utf8 = "\xEF\xBB\xBF\xE3\x81\x82\r\n\x81 x";
  Write(Legacy, Utf8);
  AnswerDialog(IdYes);
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  EXPECT_EQ(FList.Text(), u"あ\r\n\uFFFD x");
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"Marigolds_ini.bak", Utf8},
                                                          {"Marigolds_Setting.txt", Utf8}}));
}

TEST_F(Migration, LegacyFileAnsweredNoStartsEmptyAndAsksAboutBothNextTime) {
  Write(Legacy, LegacyBytes);
  // Each pass removes the empty settings file the previous pass created, restoring the legacy-only
  // state; both a No and a 0 leave the legacy file in place.
  for (int Answer : {IdNo, 0}) {
    // Reset clears the recorded dialogs and the host executable path, so the path is set again.
    platform::standin::Reset();
    platform::standin::SetHostExecutablePath(u"D:\\Ed\\Ed.exe");
    AnswerDialog(Answer);
    std::filesystem::remove(Native(Settings));
    LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
    ExpectOneDialog(LegacyFileQuestion);
    EXPECT_EQ(FList.Count(), 0);
    EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"Marigolds.ini", LegacyBytes},
                                                            {"Marigolds_Setting.txt", ""}}));
  }
  // The No passes left a legacy file and an empty settings file side by side, so the next load
  // asks the both-files question.
  platform::standin::Reset();
  platform::standin::SetHostExecutablePath(u"D:\\Ed\\Ed.exe");
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  ExpectOneDialog(BothFilesQuestion);
}

TEST_F(Migration, BothFilesAnsweredYesBackUpBothAndReplaceOldBackups) {
  WriteBoth();
  Write(LegacyBackup, "old ini backup");
  Write(SettingsBackup, "old txt backup");
  AnswerDialog(IdYes);
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  ExpectOneDialog(BothFilesQuestion);
  EXPECT_EQ(FList.Text(), u"あ\r\nx");
  EXPECT_EQ(Folder(), BothMigrated);
}

TEST_F(Migration, BothFilesAnsweredNoLoadTheSettingsAndChangeNothing) {
  WriteBoth();
  const auto Before = Folder();
  AnswerDialog(IdNo);
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  ExpectOneDialog(BothFilesQuestion);
  EXPECT_EQ(FList.Text(), u"C:\\a.txt\r\n\tD:\\b\r\n");
  EXPECT_EQ(Folder(), Before);
}

TEST_F(Migration, ZeroByteLegacyFileMigratesToZeroByteSettings) {
  Write(Legacy, "");
  AnswerDialog(IdYes);
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  EXPECT_EQ(FList.Count(), 0);
  EXPECT_EQ(Folder(), (std::map<std::string, std::string>{{"Marigolds_ini.bak", ""},
                                                          {"Marigolds_Setting.txt", ""}}));
}

TEST_F(Migration, UnreadableLegacyFileStopsBeforeAnythingIsRenamed) {
  WriteBoth();
  const auto Before = Folder();
  // Only opening a file for reading fails; every other step returns 0 and goes ahead. The legacy
  // file is read before any rename, so the folder and FList stay as they were.
  platform::standin::SetFileStepHook([](platform::standin::FileStep Step, const std::string&) {
    return Step == platform::standin::FileStep::OpenForReading ? platform::standin::UsualError(Step)
                                                               : 0;
  });
  AnswerDialog(IdYes);
  try {
    LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& Error) {
    EXPECT_EQ(Error.Message(), u"Error:LoadAnsiStringFromFile\r\n" + std::u16string(Legacy));
  }
  EXPECT_EQ(FList.Text(), u"left over\r\n");
  EXPECT_EQ(Folder(), Before);
}

// The old settings backup cannot be deleted (a folder with content, a read-only file), so the
// settings file cannot be backed up: the migration must not overwrite the only copy of it.
TEST_F(Migration, SettingsThatCannotBeBackedUpAreNeverOverwritten) {
  for (bool ReadOnlyFile : {false, true}) {
    SCOPED_TRACE(ReadOnlyFile ? "read-only backup" : "folder in the way");
    // Each pass starts from an empty tree, so the non-empty backup folder from the first pass does
    // not reach the second.
    std::filesystem::remove_all(Native(u"D:\\Ed"));
    WriteBoth();
    if (ReadOnlyFile) {
      Write(SettingsBackup, "old");
      // Removing owner write makes the old backup read-only, so it cannot be replaced.
      std::filesystem::permissions(Native(SettingsBackup), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::remove);
    } else {
      // A file inside makes the backup path a non-empty folder.
      Write(u"D:\\Ed\\PlugIns\\Marigolds_Setting_txt.bak\\keep", "x");
    }
    const auto Before = Folder();
    // The snapshot is taken first; Reset then clears the dialogs of the previous pass so
    // ExpectOneDialog counts only this one.
    platform::standin::Reset();
    platform::standin::SetHostExecutablePath(u"D:\\Ed\\Ed.exe");
    AnswerDialog(IdYes);
    try {
      LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& Error) {
      EXPECT_EQ(Error.Message(), u"Error:SaveAnsiStringToFile\r\n" + std::u16string(Settings));
    }
    EXPECT_EQ(Folder(), Before);
    // The legacy file is back in place, so the next command offers the migration again.
    platform::standin::Reset();
    platform::standin::SetHostExecutablePath(u"D:\\Ed\\Ed.exe");
    LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
    ExpectOneDialog(BothFilesQuestion);
  }
}

// Another editor migrates while this one's question is open (the nested command): this one finds
// the migration done when its turn comes, loads the migrated file and backs nothing up again.
TEST_F(Migration, SecondEditorFindsTheMigrationDone) {
  WriteBoth();
  bool OtherEditorRan = false;
  platform::standin::SetMessageBoxAnswer([&](const auto&) {
    // std::exchange returns false only the first time, so only the first question runs a nested
    // load; the nested load's own question gets IdYes without nesting further.
    if (!std::exchange(OtherEditorRan, true)) {
      TCommonStringRecordList Other;
      LoadSettingsWithMigration(MakeCommandContext(&FWindow), Other);
    }
    return IdYes;
  });
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  // One question from the outer load and one from the nested load; the outer load then finds only
  // the migrated settings file and backs up nothing more.
  EXPECT_EQ(Dialogs().size(), 2u);
  EXPECT_EQ(FList.Text(), u"あ\r\nx");
  EXPECT_EQ(Folder(), BothMigrated);
  // And a later command asks nothing.
  platform::standin::Reset();
  platform::standin::SetHostExecutablePath(u"D:\\Ed\\Ed.exe");
  LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ(Folder(), BothMigrated);
}

} // namespace

// Windows behaviours that POSIX does not show: the legacy file is a link (described by its own
// entry), the replace gets half-way or is not supported, a look-up is refused. The migration
// keeps every line, or changes nothing when it cannot tell what is there.
TEST_F(Migration, SurvivesWhatWindowsDoesAndWineDoesNot) {
  // Only rows whose behaviour shows on the file alone are run; the others are skipped.
  for (const auto& Row : failures::WindowsFailureRows) {
    if (!Row.ShowsOnTheFileAlone())
      continue;
    SCOPED_TRACE(Row.Name);
    std::filesystem::remove_all(Native(u"D:\\Ed"));
    Write(u"D:\\Sync\\Marigolds.ini", LegacyBytes);
    Write(Settings, CurrentBytes);
    // The legacy path is a symbolic link to a file outside the plug-ins folder; Folder() follows
    // the link when it reads, so a link and a copy give the same bytes.
    std::filesystem::create_symlink(Native(u"D:\\Sync\\Marigolds.ini"), Native(Legacy));
    const auto Before = Folder();
    AnswerDialog(IdYes);
    platform::standin::ShowWindowsBehaviour(StandInBehaviour(Row.What));
    // For a failing row the load must throw and leave the folder exactly as it was, link included.
    if (Row.Fails) {
      EXPECT_THROW(LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList), EInOutError);
      EXPECT_EQ(Folder(), Before);
      continue;
    }
    LoadSettingsWithMigration(MakeCommandContext(&FWindow), FList);
    EXPECT_EQ(FList.Text(), u"あ\r\nx");
    EXPECT_EQ(Folder(), BothMigrated);
  }
}
