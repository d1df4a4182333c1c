#include "base/Errors.h"
#include "lib/FileUnit.h"
#include "platform/Files.h"
#include "platform/standin/FilesStandIn.h"
#include "platform/standin/StandIn.h"

#include "../common/FileUnitTestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

using namespace marigold;

namespace {

using platform::standin::FileStep;

template <class F> std::u16string InOutFailure(F&& Call) {
  try {
    Call();
  } catch (const EInOutError& E) {
    return E.Message();
  }
  return u"";
}

// Makes Failing fail and records every step taken.
std::vector<FileStep>& FailStep(std::optional<FileStep> Failing) {
  static std::vector<FileStep> Taken;
  Taken.clear();
  platform::standin::SetFileStepHook([Failing](FileStep Step, const std::string&) {
    Taken.push_back(Step);
    return Step != Failing;
  });
  return Taken;
}

} // namespace

TEST(FilesStandIn, MapsWindowsPathsUnderTheDriveRoot) {
  platform::standin::SetDriveRoot("/r");
  const struct {
    std::u16string Windows;
    std::string Native;
  } Cases[] = {
      {u"C:\\a\\b.txt", "/r/C/a/b.txt"},
      {u"d:\\x", "/r/D/x"},
      {u"E:rel\\x", "/r/E/rel/x"},
      {u"C:/mixed\\seps", "/r/C/mixed/seps"},
      {u"\\\\srv\\share\\x", "/r/UNC/srv/share/x"},
      {u"\\top\\x", "/r/C/top/x"},
      {u"rel\\x.txt", "rel/x.txt"},
      {u"\u3042.txt", "\xE3\x81\x82.txt"},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(platform::standin::NativePath(Case.Windows), Case.Native) << Case.Native;
}

// Also where the replace gets half-way or is not supported, and the move that should mend it
// fails too: the former file is back in place, and nothing of ours is left.
TEST_F(FileTest, SaveFailingAtAnyStepLeavesTheFormerFile) {
  using platform::standin::WindowsBehaviour;
  const struct {
    FileStep Step;
    std::optional<WindowsBehaviour> Behaviour;
  } Rows[] = {
      {FileStep::Write, std::nullopt},
      {FileStep::Flush, std::nullopt},
      {FileStep::Replace, std::nullopt},
      {FileStep::Move, WindowsBehaviour::ReplaceLeavesReplacement},
      {FileStep::Move, WindowsBehaviour::ReplaceMovesTargetAway},
      {FileStep::Move, WindowsBehaviour::ReplaceUnsupported},
  };
  for (const auto& Row : Rows) {
    WriteBytes(At(u"t.txt"), "former content");
    FailStep(Row.Step);
    // Only the mending move fails: the former file goes back by a move as well.
    int Moves = 0;
    if (Row.Step == FileStep::Move)
      platform::standin::SetFileStepHook(
          [&](FileStep Step, const std::string&) { return Step != FileStep::Move || Moves++ > 0; });
    platform::standin::ShowWindowsBehaviour(Row.Behaviour);
    EXPECT_EQ(InOutFailure([&] { SaveAnsiStringToFile(At(u"t.txt"), "a new and longer content"); }),
              u"Error:SaveAnsiStringToFile\r\n" + At(u"t.txt"));
    platform::standin::ResetFiles();
    EXPECT_EQ(ReadBytes(At(u"t.txt")), "former content");
    EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"}) << "a temporary file was left";
  }
}

// Windows' failures around a save, one row each: a temporary file refused for a moment or for
// good (a dropped connection 64, a sharing violation 32, a refusal 5), a rewrite in place that
// fails after a few bytes with the share gone for the write-back too, a folder that forbids
// deleting, a second name (hard link), a replace cut short with its put-back refused. The save
// either succeeds or fails with the file whole; the command after it puts back what a cut-short
// save left. Every row ends with the former or the new content and nothing of ours anywhere.
TEST_F(FileTest, SaveUnderWindowsFailuresNeverLeavesTheFileTornOrLost) {
  using platform::standin::WindowsBehaviour;
  enum Ends : uint8_t { Former, New };
  const struct {
    const char* Name;
    int CreateRefusal; // Windows error of making a file in the scratch folder
    int CreateTimes;   // how many times; -1 for ever
    bool ShareGoes;    // the first rewrite in place fails after a few bytes, and all after it
    std::optional<WindowsBehaviour> Behaviour;
    bool HardLink;
    bool ReplaceCutShort; // 1177, then every move refused
    bool SaveFails;
    Ends AfterSave;
    TSaveRecovery::TKind Recovery;
    Ends AfterCommand;
  } Rows[] = {
      // clang-format off
      {"64 once",   64,  1, false, {}, false, false, false, New,    TSaveRecovery::None, New},
      {"32 once",   32,  1, false, {}, false, false, false, New,    TSaveRecovery::None, New},
      {"5 once",     5,  1, false, {}, false, false, false, New,    TSaveRecovery::None, New},
      {"64 always", 64, -1, true,  {}, false, false, true,  Former, TSaveRecovery::None, Former},
      {"32 always", 32, -1, true,  {}, false, false, true,  Former, TSaveRecovery::None, Former},
      {"5 always: rewritten in place", 5, -1, false, {}, false, false, false, New,
       TSaveRecovery::None, New},
      {"5 always, the share goes mid-rewrite", 5, -1, true, {}, false, false, true, Former,
       TSaveRecovery::Repaired, Former},
      {"deleting forbidden", 0, 0, false, WindowsBehaviour::FolderForbidsDeleting, false, false,
       false, New, TSaveRecovery::None, New},
      {"a second name", 0, 0, false, {}, true, false, false, New, TSaveRecovery::None, New},
      {"replace cut short", 0, 0, false, WindowsBehaviour::ReplaceMovesTargetAway, false, true,
       true, Former, TSaveRecovery::Restored, Former},
      // clang-format on
  };
  const std::u16string Copies = u"C:\\copies";
  std::filesystem::create_directory(Real(Copies));
  std::filesystem::create_directory(Real(At(u"other")));
  const std::string FormerText = "C:\\Work\\notes.txt\r\n-",
                    NewText = "n\tC:\\n.c\r\n" + FormerText;
  const std::string Scratch = platform::standin::NativePath(FFolder) + "/";
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    std::filesystem::remove(Real(At(u"other\\t.txt")));
    WriteBytes(At(u"t.txt"), FormerText);
    if (Row.HardLink)
      std::filesystem::create_hard_link(Real(At(u"t.txt")), Real(At(u"other\\t.txt")));
    int Creates = 0;
    bool Gone = false;
    platform::standin::SetFileStepErrorHook([&](FileStep Step, const std::string& Native) {
      if (Step == FileStep::CreateNew && Native.starts_with(Scratch) &&
          (Row.CreateTimes < 0 || Creates++ < Row.CreateTimes))
        return Row.CreateRefusal;
      if (Row.ShareGoes && Step == FileStep::OpenForRewriting && !std::exchange(Gone, true))
        return 0; // its first write fails half-way, and the share stays gone
      if (Gone && (Step == FileStep::OpenForRewriting || Step == FileStep::Write))
        return 64;
      if (Row.ReplaceCutShort && Step == FileStep::Move)
        return 5;
      return 0;
    });
    platform::standin::ShowWindowsBehaviour(Row.Behaviour);
    const std::u16string Failure = InOutFailure(
        [&] { SaveAnsiStringToFile(At(u"t.txt"), NewText, SaveMode::ReplaceOrCreate, Copies); });
    EXPECT_EQ(Failure.empty(), !Row.SaveFails) << std::string(Failure.begin(), Failure.end());
    if (Row.Recovery == TSaveRecovery::None) {
      EXPECT_EQ(ReadBytes(At(u"t.txt")), Row.AfterSave == New ? NewText : FormerText);
    }
    if (Row.HardLink) {
      EXPECT_EQ(ReadBytes(At(u"other\\t.txt")), NewText) << "the other name sees the new content";
    }
    platform::standin::ResetFiles(); // the share is back; the next command
    const TSaveRecovery Recovery = RecoverInterruptedSave(At(u"t.txt"), Copies);
    EXPECT_EQ(Recovery.Kind, Row.Recovery);
    EXPECT_EQ(ReadBytes(At(u"t.txt")), Row.AfterCommand == New ? NewText : FormerText);
    EXPECT_EQ(Names(), (std::vector<std::string>{"other", "t.txt"})) << "left beside the file";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Real(Copies)), {}), 0);
  }
}

// A copy whose bytes are not what its name records (cut short by a crash) is never taken for the
// file: the replace is cut short as above, then every copy loses its last byte.
TEST_F(FileTest, ACopyCutShortIsNeverTakenForTheFile) {
  WriteBytes(At(u"t.txt"), "former content");
  platform::standin::ShowWindowsBehaviour(
      platform::standin::WindowsBehaviour::ReplaceMovesTargetAway);
  platform::standin::SetFileStepErrorHook(
      [](FileStep Step, const std::string&) { return Step == FileStep::Move ? 5 : 0; });
  EXPECT_NE(InOutFailure([&] { SaveAnsiStringToFile(At(u"t.txt"), "new content"); }), u"");
  platform::standin::ResetFiles();
  const std::vector<std::string> Left = Names();
  ASSERT_EQ(Left.size(), 2u) << "the former file and the new one, under names of ours";
  for (const std::string& Name : Left) {
    const auto Copy = Real(FFolder) / Name;
    std::filesystem::resize_file(Copy, std::filesystem::file_size(Copy) - 1);
  }
  EXPECT_EQ(RecoverInterruptedSave(At(u"t.txt"), u"").Kind, TSaveRecovery::None);
  EXPECT_EQ(Names(), Left) << "nothing made from a copy cut short";
}

// A settings file that is a link stays one; the file it leads to gets the new text.
TEST_F(FileTest, SavingThroughALinkRewritesItsTarget) {
  std::filesystem::create_directory(Real(At(u"synced")));
  WriteBytes(At(u"synced\\t.txt"), "former");
  std::filesystem::create_symlink(Real(At(u"synced\\t.txt")), Real(At(u"link.txt")));
  SaveAnsiStringToFile(At(u"link.txt"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(Real(At(u"link.txt"))));
  EXPECT_EQ(ReadBytes(At(u"synced\\t.txt")), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"link.txt", "synced"}));

  // A link the platform cannot name the target of (here: outside every drive) is written
  // through in place.
  const auto Outside = std::filesystem::temp_directory_path() / "marigold-outside.txt";
  std::ofstream(Outside, std::ios::binary) << "former";
  std::filesystem::remove(Real(At(u"link.txt")));
  std::filesystem::create_symlink(Outside, Real(At(u"link.txt")));
  SaveAnsiStringToFile(At(u"link.txt"), "new");
  EXPECT_TRUE(std::filesystem::is_symlink(Real(At(u"link.txt"))));
  std::ifstream In(Outside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "new");
  std::filesystem::remove(Outside);
}

// A new file is moved into place, never over one that appeared meanwhile; an existing one is
// replaced.
TEST_F(FileTest, SaveWritesFlushesThenPutsInPlace) {
  const auto& Taken = FailStep(std::nullopt);
  SaveAnsiStringToFile(At(u"t.txt"), "x");
  EXPECT_EQ(Taken, (std::vector<FileStep>{FileStep::CreateNew, FileStep::Write, FileStep::Flush,
                                          FileStep::Move}));
  FailStep(std::nullopt);
  SaveAnsiStringToFile(At(u"t.txt"), "");
  EXPECT_EQ(Taken, (std::vector<FileStep>{FileStep::OpenForReading, FileStep::Read, FileStep::Read,
                                          FileStep::OpenForDeleting, FileStep::CreateNew,
                                          FileStep::Flush, FileStep::Replace, FileStep::Remove}));
  EXPECT_EQ(ReadBytes(At(u"t.txt")), "");
  EXPECT_EQ(InOutFailure([&] { SaveAnsiStringToFile(At(u"t.txt"), "y", SaveMode::CreateOnly); }),
            u"Error:SaveAnsiStringToFile\r\n" + At(u"t.txt"));
  EXPECT_EQ(ReadBytes(At(u"t.txt")), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"});
}

TEST_F(FileTest, LoadFailsWhenOpenOrReadFails) {
  WriteBytes(At(u"t.txt"), "abc");
  for (FileStep Step : {FileStep::OpenForReading, FileStep::Read}) {
    FailStep(Step);
    EXPECT_EQ(InOutFailure([&] { (void)LoadAnsiStringFromFile(At(u"t.txt")); }),
              u"Error:LoadAnsiStringFromFile\r\n" + At(u"t.txt"));
  }
  // Another program holding the file without sharing it: waited for, about half a second.
  platform::standin::ResetFiles();
  for (const int Holds : {3, -1}) {
    int Opens = 0;
    platform::standin::SetFileStepErrorHook([&](FileStep Step, const std::string&) {
      return Step == FileStep::OpenForReading && (Holds < 0 || Opens++ < Holds) ? 32 : 0;
    });
    if (Holds > 0) {
      EXPECT_EQ(LoadAnsiStringFromFile(At(u"t.txt")), "abc");
      continue;
    }
    try {
      (void)LoadAnsiStringFromFile(At(u"t.txt"));
      ADD_FAILURE() << "loaded a file held by another program";
    } catch (const EInOutError& E) {
      EXPECT_TRUE(platform::IsSharingViolation(E.Code())) << "the reason is kept for the words";
    }
  }
}

// The size comes from the open file and the read goes on to its end: a file that changed after
// its directory entry was read is read as it is.
TEST_F(FileTest, LoadReadsTheFileToItsEnd) {
  const std::string Path = platform::standin::NativePath(At(u"t.txt"));
  for (const auto& [Before, After] : {std::pair{"abcdef", "ab"}, std::pair{"abc", "abcdef"}}) {
    WriteBytes(At(u"t.txt"), Before);
    platform::standin::SetFileStepHook([&](FileStep Step, const std::string&) {
      if (Step == FileStep::OpenForReading)
        WriteBytes(At(u"t.txt"), After);
      return true;
    });
    EXPECT_EQ(LoadAnsiStringFromFile(At(u"t.txt")), After);
  }
}

TEST_F(FileTest, FoldersAreNotOpened) {
  WriteBytes(At(u"empty.txt"), "");
  const auto& Taken = FailStep(std::nullopt);
  EXPECT_EQ(LoadAnsiStringFromFile(FFolder), "");
  EXPECT_TRUE(Taken.empty());
  EXPECT_EQ(LoadAnsiStringFromFile(At(u"empty.txt")), "");
}

TEST_F(FileTest, FilesOf2GiBAreRefused) {
  const std::string Path = platform::standin::NativePath(At(u"huge.bin"));
  WriteBytes(At(u"huge.bin"), "");
  ASSERT_EQ(truncate(Path.c_str(), int64_t{1} << 31), 0); // sparse: no disk space taken
  EXPECT_EQ(FindFile(At(u"huge.bin")).Size, int64_t{1} << 31);
  EXPECT_EQ(InOutFailure([&] { (void)LoadAnsiStringFromFile(At(u"huge.bin")); }),
            u"Error:LoadAnsiStringFromFile\r\n" + At(u"huge.bin"));
}

TEST_F(FileTest, TemporaryNameFitsBesideTheLongestPath) {
  // The stand-in, like Win32, reaches no path of 260 units: a temporary name longer than the
  // target's would fail here.
  const std::u16string Folder = At(std::u16string(257 - At(u"").size(), u'f'));
  std::filesystem::create_directory(Real(Folder));
  const std::u16string Path = Folder + u"\\a";
  ASSERT_EQ(Path.size(), 259u);
  SaveAnsiStringToFile(Path, "first");
  SaveAnsiStringToFile(Path, "second");
  EXPECT_EQ(ReadBytes(Path), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Real(Folder)), {}), 1);
}

// A code page the system cannot convert fails the conversion with the refused call's name.
TEST(AnsiTextStandIn, AnUnknownCodePageFailsWithTheCallsName) {
  platform::standin::SetCodePages(1252, 932);
  const std::pair<std::function<void()>, std::u16string> Rows[] = {
      {[] { (void)DecodeAnsiText("a"); }, u"Error:MultiByteToWideChar"},
      {[] { (void)EncodeAnsiText(u"a"); }, u"Error:WideCharToMultiByte"},
  };
  for (const auto& [Convert, Message] : Rows) {
    try {
      Convert();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), Message);
      EXPECT_TRUE(E.Code());
    }
  }
  platform::standin::SetCodePages(932, 932);
}
