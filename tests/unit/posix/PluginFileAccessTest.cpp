/*
 * Tests the plug-in's file access: asking the host for its PlugInsFolder setting, turning that
 * answer and the host executable path into the settings and legacy file names, naming backups, and
 * keeping versions of the settings file. PlugInsFolderHost installs a host handler that records
 * each settings query and answers with given text, so a test can check both the query's fields and
 * how the answer is read. Every path-resolving test also checks that the file root stays empty,
 * showing that names are computed without touching disk. VersionStore drives KeepVersion,
 * ListVersions, SaveSettingsFile and RestoreSettingsVersion with fixed paths and a clock given as
 * epoch seconds.
 */
#include "StorageTestSupport.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "lib/SettingsVersions.h"
#include "plugin/PluginFileAccessUnit.h"
#include "plugin/PluginLibrary.h"
#include "plugin/plugin.h"
#include "text/StringRecordList.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

using namespace marigold;

using namespace marigold::plugin;

namespace {

using platform::standin::SetHostExecutablePath;

// A host that answers "PlugInsFolder" by copying Units into the buffer (no terminator added).
class PlugInsFolderHost : public StorageTest {
protected:
  // Replaces any earlier handler; each call asserts that the message is the setting query with a
  // zero WParam, then records the query before writing into it.
  void Answer(std::u16string Units) {
    platform::standin::SetHostHandler([this, Units](platform::WindowHandle Window, uint32_t Message,
                                                    uintptr_t WParam, intptr_t LParam) {
      EXPECT_EQ(Message, HostMessageSetting);
      EXPECT_EQ(WParam, 0u);
      // LParam carries the address of the query the caller built.
      auto* Query = reinterpret_cast<THostSettingQuery*>(LParam);
      Seen.push_back(
          {Window, *Query, *Query->BufferSize,
           std::all_of(Query->Buffer, Query->Buffer + 51, [](char16_t C) { return C == 0; })});
      // No terminator is added, so the result ends where the caller's zero fill starts, or at the
      // buffer's end.
      std::copy(Units.begin(), Units.end(), Query->Buffer);
      return intptr_t{1};
    });
  }

  // BufferSize is a pointer into the caller's memory, so its value is saved separately, at the
  // moment of the call.
  struct SeenQuery {
    platform::WindowHandle Window;
    THostSettingQuery Query;
    uint32_t BufferSizeValue;
    bool BufferZeroFilled;
  };
  std::vector<SeenQuery> Seen;
};

TEST_F(PlugInsFolderHost, QueryCarriesTheFixedFieldsAndAZeroFilledBuffer) {
  int Token = 0;
  Answer(u"X:\\Folder");
  EXPECT_EQ(GetPlugInsFolderSetting(&Token), u"X:\\Folder");
  ASSERT_EQ(Seen.size(), 1u);
  const auto& Q = Seen[0].Query;
  EXPECT_EQ(Seen[0].Window, &Token);
  EXPECT_EQ(Q.Size, sizeof(THostSettingQuery));
  EXPECT_EQ(Q.Context, 0x7FFFFF00u);
  EXPECT_EQ(Q.Index, 0u);
  EXPECT_EQ(std::u16string(Q.Name), u"PlugInsFolder");
  EXPECT_EQ(Q.Kind, 1u);
  EXPECT_EQ(Q.Option, 0u);
  EXPECT_EQ(Seen[0].BufferSizeValue, 100u);
  EXPECT_TRUE(Seen[0].BufferZeroFilled);
}

// An embedded zero ends the answer at "abc"; 50 units fill the 100-byte size word exactly and are
// returned whole; with no handler the answer is empty.
TEST_F(PlugInsFolderHost, AnswerEndsAtTheFirstZeroOrTheEndOfTheBuffer) {
  Answer(std::u16string(u"abc\0def", 7));
  EXPECT_EQ(GetPlugInsFolderSetting(nullptr), u"abc");
  Answer(std::u16string(50, u'x'));
  EXPECT_EQ(GetPlugInsFolderSetting(nullptr), std::u16string(50, u'x'));
  platform::standin::SetHostHandler(nullptr);
  EXPECT_EQ(GetPlugInsFolderSetting(nullptr), u"");
}

// A host that writes as much of Value as the size word lets it, then a terminator: the word
// counted in bytes, or in characters as some hosts count it (the buffer must take that too).
struct LongFolderCase {
  // Length counts UTF-16 units of the whole folder value, the prefix included.
  size_t Length;
  bool CountsCharacters;
  std::vector<uint32_t> SizeWords; // of the queries sent, in order
  bool Refused;                    // never used cut: an error, nothing created
};

TEST_F(PlugInsFolderHost, LongFolderIsAskedAgainAndNeverUsedCut) {
  // With a 100-byte word, counting bytes leaves room for 49 units and a terminator. 48 units
  // answer at once, while 49 fill that room and are asked again with 65536; 60 are asked again
  // even when the host counts characters. With 65536 bytes, 32766 units are accepted and 32767 are
  // refused, as are 40000 units from a character-counting host.
  const LongFolderCase Cases[] = {
      {48, false, {100}, false},          {48, true, {100}, false},
      {49, false, {100, 65536}, false},   {60, false, {100, 65536}, false},
      {60, true, {100, 65536}, false},    {32766, false, {100, 65536}, false},
      {32767, false, {100, 65536}, true}, {40000, true, {100, 65536}, true},
  };
  SetHostExecutablePath(u"D:\\Tools\\Editor\\Editor.exe");
  for (const auto& C : Cases) {
    // 'C:\PlugIns\xxx...', Length units in all
    const std::u16string Value = u"C:\\PlugIns\\" + std::u16string(C.Length - 11, u'x');
    std::vector<uint32_t> SizeWords;
    platform::standin::SetHostHandler(
        [&](platform::WindowHandle, uint32_t, uintptr_t, intptr_t LParam) {
          auto* Query = reinterpret_cast<THostSettingQuery*>(LParam);
          SizeWords.push_back(*Query->BufferSize);
          // Bytes: half the word, less one unit for the terminator; characters: the whole word,
          // relying on the buffer having space past it.
          const size_t Room = C.CountsCharacters ? *Query->BufferSize : *Query->BufferSize / 2 - 1;
          const size_t N = std::min(Room, Value.size());
          std::copy_n(Value.begin(), N, Query->Buffer);
          Query->Buffer[N] = u'\0';
          return intptr_t{1};
        });
    const std::string What = std::to_string(C.Length) + (C.CountsCharacters ? " chars" : " bytes");
    if (C.Refused) {
      // GetSettingsFileName is evaluated inside the failure message, so its throw skips
      // ADD_FAILURE; the failure fires only if a name comes back.
      try {
        ADD_FAILURE() << What
                      << ": a cut folder was used: " << ToUtf8(GetSettingsFileName(nullptr));
      } catch (const Exception& E) {
        EXPECT_NE(E.Message().find(u"「PlugInsFolder」"), std::u16string::npos) << What;
        // The message quotes the setting's name and its first 60 units, followed by an ellipsis.
        EXPECT_NE(E.Message().find(u"設定の先頭: " + Value.substr(0, 60) + u"…"),
                  std::u16string::npos)
            << What;
      }
      EXPECT_EQ(SizeWords, C.SizeWords) << What;
      TCommonStringRecordList Lines;
      // Loading must also throw before creating anything, which the empty root checked below
      // confirms.
      EXPECT_THROW(LoadSettingsWithMigration(MakeCommandContext(nullptr), Lines), Exception)
          << What;
    } else {
      EXPECT_EQ(GetSettingsFileName(nullptr), Value + u"\\Marigolds_Setting.txt") << What;
      EXPECT_EQ(SizeWords, C.SizeWords) << What;
    }
    EXPECT_TRUE(std::filesystem::is_empty(FRoot)) << What;
  }
}

TEST_F(PlugInsFolderHost, SettingsLocations) {
  struct Fact {
    std::u16string Setting, Executable, Settings, Legacy;
  };
  // Examples: an empty setting gives PlugIns beside the executable; relative settings join the
  // executable's folder and ".." steps up; a trailing backslash is dropped; forward slashes are
  // kept as written; UNC paths stand as given.
  const std::vector<Fact> Facts = {
      {u"", u"D:\\Tools\\Editor\\Editor.exe", u"D:\\Tools\\Editor\\PlugIns\\Marigolds_Setting.txt",
       u"D:\\Tools\\Editor\\PlugIns\\Marigolds.ini"},
      {u"MyPlugIns", u"D:\\Tools\\Editor\\Editor.exe",
       u"D:\\Tools\\Editor\\MyPlugIns\\Marigolds_Setting.txt",
       u"D:\\Tools\\Editor\\MyPlugIns\\Marigolds.ini"},
      {u"..\\Common", u"D:\\Tools\\Editor\\Editor.exe", u"D:\\Tools\\Common\\Marigolds_Setting.txt",
       u"D:\\Tools\\Common\\Marigolds.ini"},
      {u"E:\\Data\\PlugIns\\", u"D:\\Tools\\Editor\\Editor.exe",
       u"E:\\Data\\PlugIns\\Marigolds_Setting.txt", u"E:\\Data\\PlugIns\\Marigolds.ini"},
      {u"E:/Data/PlugIns", u"D:\\Tools\\Editor\\Editor.exe",
       u"E:/Data/PlugIns\\Marigolds_Setting.txt", u"E:/Data/PlugIns\\Marigolds.ini"},
      // A walk above the drive's root gives an empty folder: root-relative names.
      {u"..\\..\\..\\x", u"D:\\Tools\\Editor\\Editor.exe", u"\\Marigolds_Setting.txt",
       u"\\Marigolds.ini"},
      {u"\\\\srv\\share\\p", u"D:\\Editor.exe", u"\\\\srv\\share\\p\\Marigolds_Setting.txt",
       u"\\\\srv\\share\\p\\Marigolds.ini"}};
  for (const auto& F : Facts) {
    Answer(F.Setting);
    SetHostExecutablePath(F.Executable);
    EXPECT_EQ(GetSettingsFileName(nullptr), F.Settings) << ToUtf8(F.Setting);
    EXPECT_EQ(GetLegacySettingsFileName(nullptr), F.Legacy) << ToUtf8(F.Setting);
  }
  EXPECT_TRUE(std::filesystem::is_empty(FRoot));
}

TEST_F(PlugInsFolderHost, ProgramFilesIsRedirectedAndNothingIsCreated) {
  Answer(u"");
  // An executable under C:\Program Files moves the default folder into the roaming application
  // data tree, and resolving it creates nothing.
  SetHostExecutablePath(u"C:\\Program Files\\Editor\\Editor.exe");
  EXPECT_EQ(GetSettingsFileName(nullptr),
            u"C:\\Users\\u\\AppData\\Roaming\\Editor\\PlugIns\\Marigolds_Setting.txt");
  EXPECT_TRUE(std::filesystem::is_empty(FRoot));
}

TEST(BackupFileName, FoldsTheExtensionIntoTheSuffix) {
  // The last dot becomes an underscore before ".bak", and a name without an extension gets a bare
  // underscore. Dots in folder names do not count, "a._x" gives "a_x.bak", and case is kept.
  const std::vector<std::pair<std::u16string, std::u16string>> Facts = {
      {u"C:\\x\\Marigolds.ini", u"C:\\x\\Marigolds_ini.bak"},
      {u"C:\\x\\Marigolds_Setting.txt", u"C:\\x\\Marigolds_Setting_txt.bak"},
      {u"a.b.c", u"a.b_c.bak"},
      {u"a._x", u"a_x.bak"},
      {u"notes", u"notes_.bak"},
      {u"C:\\d.ir\\notes", u"C:\\d.ir\\notes_.bak"},
      {u"a.", u"a_.bak"},
      {u"a.TXT", u"a_TXT.bak"}};
  for (const auto& [Path, Backup] : Facts)
    EXPECT_EQ(GetBackupFileName(Path), Backup) << ToUtf8(Path);
}

// The versions of a settings file, kept with a fake wall clock: a start and a step per keep.
class VersionStore : public StorageTest {
protected:
  static constexpr std::u16string_view Settings = u"C:\\Editor\\Marigolds_Setting.txt";
  static constexpr std::u16string_view State = u"C:\\Users\\u\\AppData\\Local\\Marigold";
  // gmtime_r breaks the seconds down as UTC, so results do not depend on the machine's time zone.
  static platform::LocalTime At(std::time_t Seconds) {
    std::tm F{};
    (void)gmtime_r(&Seconds, &F);
    return {F.tm_year + 1900, F.tm_mon + 1, F.tm_mday, F.tm_hour, F.tm_min, F.tm_sec};
  }
};

TEST_F(VersionStore, KeepsOnceThinsByAgeAndHoldsTheCaps) {
  // Rounding down to a multiple of 86400 starts the keeps on a UTC day boundary, so the day-based
  // thinning sees whole days.
  constexpr std::time_t Midnight = 1'800'000'000 / 86400 * 86400;
  constexpr size_t Large = VersionFileLimit;
  struct Case {
    const char* What;
    int Keeps;
    std::time_t Step;
    size_t Size;
    bool SameBytes;
    size_t Listed;
    TKeepResult::TOutcome Last;
  };
  // For the 2 MiB cap, each keep is 300 KiB: six make 1800 KiB and fit, while a seventh would make
  // 2100 KiB, over 2048.
  const Case Cases[] = {
      {"equal contents are kept once", 3, 60, 10, true, 1, TKeepResult::Unchanged},
      {"a file over 1 MiB is refused", 1, 60, Large + 1, false, 0, TKeepResult::TooLarge},
      {"a file of 1 MiB is kept", 1, 60, Large, false, 1, TKeepResult::Kept},
      // 24 of the last day, and the newest of the day before.
      {"hourly for two days", 48, 3600, 10, false, 25, TKeepResult::Kept},
      // The last day, 30 daily ones, then one a week for what is older.
      {"daily for 60 days", 60, 86400, 10, false, 36, TKeepResult::Kept},
      {"at most 50", 60, 60, 10, false, VersionCountLimit, TKeepResult::Kept},
      {"at most 2 MiB", 10, 60, 300 << 10, false, 6, TKeepResult::Kept},
      {"the newest 5 above every cap", 7, 60, Large, false, VersionsAlwaysKept, TKeepResult::Kept},
  };
  for (const Case& C : Cases) {
    platform::standin::ResetFiles();
    std::filesystem::remove_all(FRoot / "C");
    TKeepResult Last;
    std::vector<std::string> Kept;
    for (int I = 0; I < C.Keeps; ++I) {
      std::string Bytes(C.Size, 'x');
      if (!C.SameBytes)
        Bytes.replace(0, 8, std::to_string(10'000'000 + I));
      Last = KeepVersion(Settings, Bytes, VersionWhy::BeforeRegistration, State,
                         At(Midnight + I * C.Step));
      Kept.push_back(Bytes);
    }
    EXPECT_EQ(Last.Outcome, C.Last) << C.What;
    const auto Versions = ListVersions(Settings, State);
    EXPECT_EQ(Versions.size(), C.Listed) << C.What;
    // The front of the list is the newest version; it must hold the last bytes kept, at the same
    // size.
    if (!Versions.empty() && C.Last != TKeepResult::TooLarge) {
      EXPECT_EQ(Read(Versions.front().Path), Kept.back()) << C.What;
      EXPECT_EQ(Versions.front().Size, Kept.back().size()) << C.What;
    }
  }
}

TEST_F(VersionStore, NamesSayWhenAndWhyAndOnlyWholeVersionsAreListed) {
  const platform::LocalTime Now{2026, 12, 13, 22, 41, 7};
  const std::u16string Folder = VersionsFolder(Settings, State);
  // One an editor left a day ago goes with the next keep; one under way now stays.
  Write(Folder + u"\\~0ldf00d.tmp", "torn");
  // Backdated 25 hours, this temporary file counts as left behind and is removed by the next keep,
  // while one written now is not.
  std::filesystem::last_write_time(Native(Folder + u"\\~0ldf00d.tmp"),
                                   std::filesystem::file_time_type::clock::now() -
                                       std::chrono::hours(25));
  ASSERT_EQ(KeepVersion(Settings, "a", VersionWhy::BeforeRestore, State, Now).Outcome,
            TKeepResult::Kept);
  // Another editor in the same second, and an older version of equal bytes kept again.
  ASSERT_EQ(KeepVersion(Settings, "b", VersionWhy::Changed, State, Now).Outcome, TKeepResult::Kept);
  ASSERT_EQ(KeepVersion(Settings, "a", VersionWhy::BeforeRepair, State, Now).Outcome,
            TKeepResult::Kept);
  EXPECT_FALSE(Exists(Folder + u"\\~0ldf00d.tmp"));
  // A temporary file a save cut short, and names of no version.
  Write(Folder + u"\\~0badf00d.tmp", "torn");
  // Neither name is a version: one has an unknown reason and the other an unexpected suffix, so
  // like the temporary file they are not listed.
  Write(Folder + u"\\2026-12-13 22.41.08 notes.txt", "mine");
  Write(Folder + u"\\2026-12-13 22.41.09 登録前 (x).txt", "mine");
  std::vector<std::u16string> Names;
  for (const TVersion& V : ListVersions(Settings, State))
    Names.push_back(V.Path.substr(Folder.size() + 1));
  // The newest comes first, so the highest suffix leads, and each name carries the local time and
  // the reason of its keep.
  EXPECT_EQ(Names, (std::vector<std::u16string>{u"2026-12-13 22.41.07 修復前 (3).txt",
                                                u"2026-12-13 22.41.07 外部の変更 (2).txt",
                                                u"2026-12-13 22.41.07 復元前.txt"}));
  // The versions folder sits under State\versions and starts with the settings file's name and a
  // space.
  EXPECT_TRUE(Folder.starts_with(std::u16string(State) + u"\\versions\\Marigolds_Setting.txt "));
}

// The save keeps the file's bytes first, and a restore puts them back byte for byte.
TEST_F(VersionStore, RestoresEveryEncodingByteForByte) {
  const std::pair<const char*, std::string> Files[] = {
      {"ANSI", "\x83\x81\x83\x82\tC:\\a.txt\r\n"},
      {"UTF-8", "\xE3\x83\xA1\tC:\\a.txt\r\n"},
      {"UTF-8 BOM", "\xEF\xBB\xBF\xE3\x83\xA1\tC:\\a.txt\r\n"},
      {"UTF-16", std::string("a\0\t\0C\0:\0\\\0a\0\r\0\n\0", 16)},
      {"UTF-16 BOM", std::string("\xFF\xFE"
                                 "a\0\t\0C\0:\0\\\0a\0\r\0\n\0",
                                 18)},
  };
  for (const auto& [What, Bytes] : Files) {
    platform::standin::ResetFiles();
    std::filesystem::remove_all(FRoot / "C");
    Write(Settings, Bytes);
    // Before writing the new text, the save keeps the file's current bytes as a version, whatever
    // their encoding.
    EXPECT_EQ(
        SaveSettingsFile(Settings, "pasted over\r\n", SaveMode::ReplaceOrCreate, State).Outcome,
        TKeepResult::Kept)
        << What;
    const auto Before = ListVersions(Settings, State);
    ASSERT_EQ(Before.size(), 1u) << What;
    // The restore copies the kept bytes back unchanged and first keeps the text it replaces.
    EXPECT_EQ(RestoreSettingsVersion(Settings, Before.front().Path).Outcome, TKeepResult::Kept)
        << What;
    EXPECT_EQ(Read(Settings), Bytes) << What;
    const auto After = ListVersions(Settings, State);
    ASSERT_EQ(After.size(), 2u) << What;
    // The newest version is the pasted text the restore replaced, kept as BeforeRestore.
    EXPECT_EQ(After.front().Why, VersionWhy::BeforeRestore) << What;
    EXPECT_EQ(Read(After.front().Path), "pasted over\r\n") << What;
  }
}

} // namespace
