#include "base/Errors.h"
#include "lib/FileUnit.h"
#include "platform/Files.h"
#include "platform/standin/FilesStandIn.h"
#include "platform/standin/StandIn.h"

#include "../common/FileUnitTestFolder.h"
#include "StorageTestSupport.h"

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

// Makes Failing fail as the system would and records every step taken.
std::vector<FileStep>& FailStep(std::optional<FileStep> Failing) {
  static std::vector<FileStep> Taken;
  Taken.clear();
  platform::standin::SetFileStepHook([Failing](FileStep Step, const std::string&) {
    Taken.push_back(Step);
    return Step == Failing ? platform::standin::UsualError(Step) : 0;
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
// fails too: the former file is back in place, and nothing of ours is left. Native only: it walks
// the stand-in's own steps, which the stand-in editor's per-call stand-ins do not name.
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
      platform::standin::SetFileStepHook([&](FileStep Step, const std::string&) {
        return Step == FileStep::Move && Moves++ == 0 ? platform::standin::UsualError(Step) : 0;
      });
    platform::standin::ShowWindowsBehaviour(Row.Behaviour);
    EXPECT_EQ(InOutFailure([&] { SaveAnsiStringToFile(At(u"t.txt"), "a new and longer content"); }),
              u"Error:SaveAnsiStringToFile\r\n" + At(u"t.txt"));
    platform::standin::ResetFiles();
    EXPECT_EQ(ReadBytes(At(u"t.txt")), "former content");
    EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"}) << "a temporary file was left";
  }
}

// Windows' failures around a save, the rows the stand-in editor shows the plug-in too. The save
// either succeeds or fails with the file whole; the command after it puts back what a cut-short
// save left.
TEST_F(FileTest, SaveUnderWindowsFailuresNeverLeavesTheFileTornOrLost) {
  using failures::Shows;
  const std::u16string Copies = u"C:\\copies", Share = u"\\\\srv\\share";
  std::filesystem::create_directory(Real(Copies));
  std::filesystem::create_directory(Real(At(u"other")));
  std::filesystem::create_directories(Real(Share));
  const std::string FormerText = "C:\\Work\\notes.txt\r\n-",
                    NewText = "n\tC:\\n.c\r\n" + FormerText;
  const std::string Scratch = platform::standin::NativePath(FFolder) + "/";
  for (const auto& Row : failures::WindowsFailureRows) {
    if (!(Row.RunsOn & failures::Native))
      continue;
    SCOPED_TRACE(Row.Name);
    std::filesystem::remove(Real(At(u"other\\t.txt")));
    std::filesystem::remove(Real(At(u"t.txt")));
    const bool Linked = Row.What == Shows::LinkToShare;
    const std::u16string File = Linked ? Share + u"\\t.txt" : At(u"t.txt");
    WriteBytes(File, FormerText);
    if (Linked)
      std::filesystem::create_symlink(Real(File), Real(At(u"t.txt")));
    if (Row.What == Shows::SecondName)
      std::filesystem::create_hard_link(Real(At(u"t.txt")), Real(At(u"other\\t.txt")));
    int Refusals = 0;
    bool Gone = false;
    platform::standin::SetFileStepHook([&](FileStep Step, const std::string& Native) {
      const FileStep Refused = Row.What == Shows::TemporaryRefused ? FileStep::CreateNew
                               : Row.What == Shows::ReplaceRefused ? FileStep::Replace
                                                                   : FileStep::Move;
      const bool Counted = Row.What == Shows::TemporaryRefused ||
                           Row.What == Shows::ReplaceRefused ||
                           Row.What == Shows::MoveRefusedAfterHalfway;
      if (Counted && Step == Refused && Native.starts_with(Scratch) &&
          (Row.Times < 0 || Refusals++ < Row.Times))
        return Row.Error;
      if (Row.ShareGoes && Step == FileStep::OpenForRewriting && !std::exchange(Gone, true))
        return 0; // its first write fails half-way, and the share stays gone
      if (Gone && (Step == FileStep::OpenForRewriting || Step == FileStep::Write))
        return failures::Error::NetNameDeleted;
      if (Row.What == Shows::ReplaceCutShort && Step == FileStep::Move)
        return failures::Error::AccessDenied;
      return 0;
    });
    platform::standin::ShowWindowsBehaviour(StandInBehaviour(Row.What));
    const std::u16string Failure = InOutFailure(
        [&] { SaveAnsiStringToFile(At(u"t.txt"), NewText, SaveMode::ReplaceOrCreate, Copies); });
    EXPECT_EQ(Failure.empty(), !Row.Fails) << std::string(Failure.begin(), Failure.end());
    const std::string& Expected = Row.After == failures::Ends::New ? NewText : FormerText;
    if (Row.Leaves == failures::Left::Nothing) {
      EXPECT_EQ(ReadBytes(File), Expected);
    }
    if (Row.What == Shows::SecondName) {
      EXPECT_EQ(ReadBytes(At(u"other\\t.txt")), NewText) << "the other name sees the new content";
    }
    platform::standin::ResetFiles(); // the share is back; the next command
    const TSaveRecovery Recovery = RecoverInterruptedSave(At(u"t.txt"), Copies);
    EXPECT_EQ(Recovery.Kind, Row.Leaves == failures::Left::Repaired   ? TSaveRecovery::Repaired
                             : Row.Leaves == failures::Left::Restored ? TSaveRecovery::Restored
                                                                      : TSaveRecovery::None);
    EXPECT_EQ(ReadBytes(File), Expected);
    EXPECT_EQ(std::filesystem::is_symlink(Real(At(u"t.txt"))), Linked);
    EXPECT_EQ(Names(), (std::vector<std::string>{"other", "t.txt"})) << "left beside the file";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Real(Share)), {}), Linked ? 1 : 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Real(Copies)), {}), 0);
    std::filesystem::remove(Real(Share + u"\\t.txt"));
  }
}

// A copy whose bytes are not what its name records (cut short by a crash) is never taken for the
// file: the replace is cut short as above, then every copy loses its last byte.
TEST_F(FileTest, ACopyCutShortIsNeverTakenForTheFile) {
  WriteBytes(At(u"t.txt"), "former content");
  platform::standin::ShowWindowsBehaviour(
      platform::standin::WindowsBehaviour::ReplaceMovesTargetAway);
  platform::standin::SetFileStepHook([](FileStep Step, const std::string&) {
    return Step == FileStep::Move ? failures::Error::AccessDenied : 0;
  });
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

// The copies a later command finds: only those a save of this user recorded are taken, the
// newest first and never over a present file; others stay and are named once; tidying never
// needs the lock at once, and a listing refused is an error, never "no copies".
TEST_F(FileTest, CopiesAreTakenOnlyWhenOursWholeAndNewest) {
  const std::u16string Copies = u"C:\\copies";
  const std::string Scratch = platform::standin::NativePath(FFolder) + "/";
  const auto Count = [&] {
    return std::distance(std::filesystem::directory_iterator(Real(Copies)), {});
  };
  // Saves whose replace's backup cannot be deleted (a scanner holds it) Times times.
  const auto SavesKeepingBackups = [&](std::vector<std::string> Texts, int Times = -1) {
    WriteBytes(At(u"t.txt"), "v0");
    int Refused = 0;
    platform::standin::SetFileStepHook([&](FileStep Step, const std::string& Native) {
      return Step == FileStep::Remove && Native.find(".~b") != std::string::npos &&
                     (Times < 0 || Refused++ < Times)
                 ? failures::Error::SharingViolation
                 : 0;
    });
    for (const std::string& Text : Texts)
      SaveAnsiStringToFile(At(u"t.txt"), Text, SaveMode::ReplaceOrCreate, Copies);
    platform::standin::SetFileStepHook(nullptr);
  };
  const auto Plant = [&](std::u16string Name, const std::string& Bytes) {
    WriteBytes(At(Name), Bytes);
  };
  const struct {
    const char* Name;
    std::function<void()> Setup;
    TSaveLeft Left;
    TSaveRecovery::TKind Kind;
    std::optional<std::string> After;
    size_t NotOurs;      // named on the first command, never again
    size_t LeftBeside;   // entries beside the file afterwards
    bool ListingRefused; // the listing of the copies fails once
  } Rows[] = {
      {"a planted copy",
       [&] {
         WriteBytes(At(u"t.txt"), "mine");
         // "planted", 7 bytes: its size and CRC-32 in the name, "mine" as what was written.
         Plant(u"t.txt.~c000000077034e4960000000469a8d393.0001", "planted");
       },
       TSaveLeft::Tidy, TSaveRecovery::None, "mine", 1, 1, false},
      {"a planted copy, the file missing",
       [&] { Plant(u"t.txt.~b000000077034e496.0001", "planted"); }, TSaveLeft::Tidy,
       TSaveRecovery::None, std::nullopt, 1, 1, false},
      {"a copy from before a hand edit",
       [&] {
         WriteBytes(At(u"t.txt"), "former text");
         bool Gone = false;
         platform::standin::SetFileStepHook([&](FileStep Step, const std::string& Native) {
           if (Step == FileStep::CreateNew && Native.starts_with(Scratch))
             return failures::Error::AccessDenied; // rewritten in place, the copy kept aside
           if (Step == FileStep::OpenForRewriting && !std::exchange(Gone, true))
             return 0;
           return Gone && (Step == FileStep::OpenForRewriting || Step == FileStep::Write)
                      ? failures::Error::NetNameDeleted
                      : 0;
         });
         EXPECT_NE(InOutFailure([&] {
                     SaveAnsiStringToFile(At(u"t.txt"), "the new text", SaveMode::ReplaceOrCreate,
                                          Copies);
                   }),
                   u"");
         platform::standin::SetFileStepHook(nullptr);
         WriteBytes(At(u"t.txt"), "edited by hand");
       },
       TSaveLeft::Tidy, TSaveRecovery::None, "edited by hand", 0, 0, false},
      {"the missing file with copies of three ages",
       [&] {
         SavesKeepingBackups({"v1", "v2", "v3"});
         std::filesystem::remove(Real(At(u"t.txt")));
       },
       TSaveLeft::Mend, TSaveRecovery::Restored, "v2", 0, 0, false},
      {"older copies beside a present file",
       [&] {
         SavesKeepingBackups({"v1", "v2", "v3"});
       },
       TSaveLeft::Tidy, TSaveRecovery::None, "v3", 0, 0, false},
      {"a delete refused once", [&] { SavesKeepingBackups({"v1"}, 1); }, TSaveLeft::Tidy,
       TSaveRecovery::None, "v1", 0, 0, false},
      {"a refused listing",
       [&] {
         SavesKeepingBackups({"v1"});
         std::filesystem::remove(Real(At(u"t.txt")));
       },
       TSaveLeft::Mend, TSaveRecovery::Restored, "v0", 0, 0, true},
      {"a huge copy",
       [&] {
         SavesKeepingBackups({"v1"});
         std::filesystem::remove(Real(At(u"t.txt")));
         for (const auto& Entry : std::filesystem::directory_iterator(Real(FFolder)))
           std::filesystem::resize_file(Entry.path(), 1536ull << 20); // sparse
       },
       TSaveLeft::Tidy, TSaveRecovery::None, std::nullopt, 1, 1, false},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    std::filesystem::remove_all(Real(Copies));
    std::filesystem::remove_all(Real(FFolder));
    std::filesystem::create_directories(Real(FFolder));
    // No folder for copies yet: a user who has saved nothing.
    Row.Setup();
    bool Refusing = Row.ListingRefused;
    int CopiesRead = 0;
    platform::standin::SetFileStepHook([&](FileStep Step, const std::string& Native) {
      std::error_code Missing;
      CopiesRead += Step == FileStep::OpenForReading && Native.find(".~") != std::string::npos &&
                    std::filesystem::file_size(Native, Missing) > (1u << 20) && !Missing;
      return Step == FileStep::List && Refusing ? failures::Error::AccessDenied : 0;
    });
    if (Refusing) {
      EXPECT_THROW((void)SaveLeftWork(At(u"t.txt"), Copies), EInOutError);
      EXPECT_THROW((void)RecoverInterruptedSave(At(u"t.txt"), Copies), EInOutError);
      EXPECT_FALSE(std::filesystem::exists(Real(At(u"t.txt")))) << "no empty start";
      Refusing = false;
    }
    EXPECT_EQ(SaveLeftWork(At(u"t.txt"), Copies), Row.Left);
    const TSaveRecovery Recovery = RecoverInterruptedSave(At(u"t.txt"), Copies);
    EXPECT_EQ(Recovery.Kind, Row.Kind);
    EXPECT_EQ(Recovery.NotOurs.size(), Row.NotOurs);
    EXPECT_EQ(CopiesRead, 0) << "a copy larger than recorded was read";
    const bool Present = std::filesystem::exists(Real(At(u"t.txt")));
    EXPECT_EQ(Present, Row.After.has_value());
    if (Present && Row.After) {
      EXPECT_EQ(ReadBytes(At(u"t.txt")), *Row.After);
    }
    EXPECT_EQ(Names().size() - Present, Row.LeftBeside);
    EXPECT_EQ(Count(), Row.NotOurs ? 1 : 0) << "records left, or the names said";
    // The next command: nothing to do, nothing named again.
    EXPECT_EQ(SaveLeftWork(At(u"t.txt"), Copies), TSaveLeft::Nothing);
    EXPECT_TRUE(RecoverInterruptedSave(At(u"t.txt"), Copies).NotOurs.empty());
    platform::standin::SetFileStepHook(nullptr);
  }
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
    platform::standin::SetFileStepHook([&](FileStep Step, const std::string&) {
      return Step == FileStep::OpenForReading && (Holds < 0 || Opens++ < Holds)
                 ? failures::Error::SharingViolation
                 : 0;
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
      return 0;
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
