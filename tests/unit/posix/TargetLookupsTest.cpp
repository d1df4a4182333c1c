// Existence checks with a deadline, over a stand-in file system whose look-ups on "slow" paths
// block until the test opens the gate, as a share that is offline does.

#include "plugin/TargetLookups.h"

#include "platform/MenuDrawing.h"
#include "platform/Threads.h"
#include "platform/standin/StandIn.h"
#include "plugin/FavouritesCommand.h"
#include "plugin/FavouritesMenu.h"
#include "unit/posix/FavouritesTestFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace standin = platform::standin;
using State = TargetState;

namespace {

// Slow: every share of a server whose name starts with "slow", the drive N: and the local folder
// C:\Slow, whose look-ups block until the gate opens (the test then waits until they have run past
// the deadline, so that their roots are stalled). Healthy: the share \\lan\share, each look-up
// taking a few milliseconds as on a LAN. A server with no folder (\\ghost, \\slowghost) is one
// Windows cannot find or reach.
class LookupTest : public FavouritesTest {
protected:
  // How long a wait for the threads may take before the test gives up: far more than any takes.
  static constexpr std::chrono::seconds Patience{10};

  void SetUp() override {
    FavouritesTest::SetUp();
    for (const char16_t* Path : {u"C:\\Work\\notes.txt", u"N:\\x.txt", u"\\\\slow\\share\\a.txt"})
      MakeFile(Path);
    standin::SetLookupHook([this](const std::string& Native) { Pass(Native); });
  }
  void TearDown() override {
    Open();
    const auto Until = std::chrono::steady_clock::now() + Patience;
    while (LookupThreads() != 0 && std::chrono::steady_clock::now() < Until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(LookupThreads(), 0) << "a look-up thread never ended";
    ReleaseLookups(); // no late answer reaches the next test
    FavouritesTest::TearDown();
  }

  static bool Under(const std::string& Native, std::initializer_list<const char16_t*> Roots) {
    return std::ranges::any_of(
        Roots, [&](const char16_t* Root) { return Native.starts_with(standin::NativePath(Root)); });
  }
  void Pass(const std::string& Native) {
    if (Under(Native, {u"\\\\lan\\share\\"}))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::unique_lock Guard(FLock);
    ++FCalls[Native.substr(Native.rfind('/') + 1)];
    FChanged.notify_all();
    if (!Under(Native, {u"\\\\slow", u"N:\\", u"C:\\Slow\\"}))
      return;
    FMostBlocked = std::max(FMostBlocked, ++FBlocked);
    FChanged.notify_all();
    FGateOpened.wait(Guard, [this] { return FOpen; });
    --FBlocked;
    FChanged.notify_all();
  }
  void Open() {
    const std::lock_guard Guard(FLock);
    FOpen = true;
    FGateOpened.notify_all();
  }
  // Closes the gate again: slow look-ups from now on block.
  void Hold() {
    const std::lock_guard Guard(FLock);
    FOpen = false;
  }
  // Waits until Count look-ups block at the gate, then until they have run past the deadline.
  void StallBlocked(int Count) {
    {
      std::unique_lock Guard(FLock);
      if (!FChanged.wait_for(Guard, Patience, [&] { return FBlocked >= Count; }))
        ADD_FAILURE() << "only " << FBlocked << " of " << Count << " look-ups blocked";
    }
    std::this_thread::sleep_for(LookupDeadline + std::chrono::milliseconds(1));
  }
  // Waits until each file name of Names has been looked up and no look-up blocks.
  void WaitPassed(std::initializer_list<std::string> Names) {
    std::unique_lock Guard(FLock);
    FChanged.wait(Guard, [&] {
      return FBlocked == 0 &&
             std::ranges::all_of(Names, [&](const std::string& Name) { return FCalls[Name] > 0; });
    });
  }
  // How often the file name Name was looked up so far.
  int Calls(const std::string& Name) {
    const std::lock_guard Guard(FLock);
    return FCalls[Name];
  }
  int MostBlocked() {
    const std::lock_guard Guard(FLock);
    return FMostBlocked;
  }
  void WaitForThreads() {
    while (LookupThreads() != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // "a", "b", ...
  static std::u16string Letter(int I) { return std::u16string(1, static_cast<char16_t>(u'a' + I)); }
  static std::vector<State> LookUp(std::vector<std::u16string> Paths) {
    return LookUpTargets(Paths, LookupClock::now() + LookupDeadline);
  }

private:
  std::mutex FLock;
  std::condition_variable FGateOpened, FChanged;
  bool FOpen = false;
  std::map<std::string, int> FCalls;
  int FBlocked = 0, FMostBlocked = 0;
};

} // namespace

TEST_F(LookupTest, MenuShowsWhatAnsweredByTheDeadlineAndTheRestEnabled) {
  MakeFolder(u"C:\\Work");
  const auto Lines = LinesOf(u"C:\\Work\\notes.txt\nC:\\Work\nReport\tC:\\Missing\\r.txt\n"
                             u"\\\\slow\\share\\a.txt\nDocs\t\\\\slow\\share\\docs /l 3\n"
                             u"N:\\x.txt\nC:\\Slow\\b.txt");
  const TFavouritesMenu Menu = MenuOf(*Lines);
  EXPECT_EQ(platform::DescribeMenu(Menu.Root()),
            "notes.txt #1\nFolder Work #2\nReport #3 grayed\na.txt #4\nDocs #5\nx.txt #6\n"
            "b.txt #7\n");
}

TEST_F(LookupTest, StalledRootsAreNotAskedAgainAndEveryCommandAsksAfresh) {
  MakeFile(u"D:\\Data\\d.txt");
  // Every path of a root is asked, also while another of its look-ups blocks.
  EXPECT_THAT(LookUp({u"\\\\slow\\share\\a.txt", u"\\\\slow\\share\\gone.txt", u"N:\\x.txt",
                      u"C:\\Slow\\b.txt", u"C:\\Work\\notes.txt"}),
              ::testing::ElementsAre(State::Unanswered, State::Unanswered, State::Unanswered,
                                     State::Unanswered, State::File));
  StallBlocked(4);
  // Stalled: the same share (in other case), the same drive (a path right in it), the same path
  // and its folder are not asked; the other folders of C: and the healthy D: are.
  EXPECT_THAT(LookUp({u"\\\\SLOW\\Share\\c.txt", u"n:\\y.txt", u"C:\\Slow\\b.txt",
                      u"C:\\slow\\c.txt", u"C:\\Work\\notes.txt", u"D:\\Data\\d.txt"}),
              ::testing::ElementsAre(State::Unanswered, State::Unanswered, State::Unanswered,
                                     State::Unanswered, State::File, State::File));
  EXPECT_EQ(Calls("c.txt") + Calls("y.txt"), 0);
  EXPECT_EQ(Calls("b.txt"), 1);
  EXPECT_EQ(Calls("notes.txt"), 2);

  Open();
  WaitForThreads();
  // Asked afresh, whatever came late, and answered in time now.
  EXPECT_THAT(LookUp({u"\\\\slow\\share\\a.txt", u"\\\\slow\\share\\gone.txt", u"N:\\x.txt",
                      u"C:\\Slow\\b.txt", u"C:\\Work\\notes.txt"}),
              ::testing::ElementsAre(State::File, State::Missing, State::File, State::Missing,
                                     State::File));
  EXPECT_EQ(Calls("a.txt") + Calls("gone.txt") + Calls("x.txt") + Calls("b.txt"), 8);
  EXPECT_EQ(Calls("notes.txt"), 3);
}

TEST_F(LookupTest, TheLatestAnswerStandsInForOneThatDoesNotComeWhileItIsRecent) {
  MakeFolder(u"\\\\lan\\share");
  const std::u16string A = u"\\\\slow\\share\\a.txt", Gone = u"\\\\slow\\share\\gone.txt";
  // A server that is not there answers late (\\slowghost) or at once (\\ghost): never grayed;
  // a share its server does not have is.
  const std::vector<std::u16string> Paths{A, Gone, u"\\\\slowghost\\share\\x.txt",
                                          u"\\\\ghost\\share\\x.txt", u"\\\\lan\\none\\x.txt"};
  const std::vector<State> Answered{State::File, State::Missing, State::Unanswered,
                                    State::Unanswered, State::Missing};
  // Every look-up of the slow share answers after its command's deadline: the first command shows
  // none of them, each next one what the one before heard.
  for (int Command = 0; Command < 4; ++Command) {
    Hold();
    std::vector<State> Expected = Answered;
    if (Command == 0)
      std::fill_n(Expected.begin(), 3, State::Unanswered);
    ASSERT_EQ(LookUp(Paths), Expected) << "command " << Command;
    Open();
    WaitForThreads();
  }
  EXPECT_EQ(Calls("a.txt"), 4);

  // A fresh answer wins over the kept one.
  MakeFile(Gone);
  std::filesystem::remove(Native(A));
  EXPECT_THAT(LookUp({A, Gone}), ::testing::ElementsAre(State::Missing, State::File));
  // Kept, it stands in while the share blocks, also where the stalled share is not asked.
  Hold();
  EXPECT_THAT(LookUp({A, Gone}), ::testing::ElementsAre(State::Missing, State::File));
  StallBlocked(2);
  EXPECT_THAT(LookUp({A, Gone, u"\\\\slow\\share\\new.txt"}),
              ::testing::ElementsAre(State::Missing, State::File, State::Unanswered));
  EXPECT_EQ(Calls("a.txt"), 6);
  // Until it is too old to tell.
  standin::AdvanceClock(KeptAnswerLife + std::chrono::seconds(1));
  EXPECT_THAT(LookUp({A, Gone}), ::testing::ElementsAre(State::Unanswered, State::Unanswered));
}

TEST_F(LookupTest, BlockedThreadsAreBoundedPerRootAndOtherRootsKeepTheirs) {
  std::vector<std::u16string> OneRoot, Roots;
  for (int I = 0; I < 3 * MaxLookupThreads; ++I) {
    OneRoot.push_back(u"\\\\slow\\share\\" + Letter(I) + u".txt");
    Roots.push_back(u"\\\\slow" + Letter(I) + u"\\share\\x.txt");
  }
  OneRoot.push_back(u"C:\\Work\\notes.txt");
  EXPECT_EQ(LookUp(OneRoot).back(), State::File);
  EXPECT_EQ(MostBlocked(), MaxRootLookups);

  // Stalled roots hold their threads; the others get MaxLookupThreads besides.
  StallBlocked(MaxRootLookups);
  (void)LookUp(Roots);
  EXPECT_EQ(MostBlocked(), MaxRootLookups + MaxLookupThreads);
  StallBlocked(MaxRootLookups + MaxLookupThreads);
  EXPECT_THAT(LookUp({Roots.front(), u"C:\\Work\\notes.txt"}),
              ::testing::ElementsAre(State::Unanswered, State::File));
  EXPECT_EQ(Calls("x.txt"), MaxLookupThreads);
}

TEST_F(LookupTest, HealthyRootsAnswerExactlyOnEveryCommandBesideAStalledOne) {
  // A share that takes 5 ms a look-up, twelve paths of three kinds; a drive whose look-ups block
  // (a drive letter that looks local); two paths on C:.
  std::vector<std::u16string> Healthy{u"C:\\Work\\notes.txt", u"C:\\Work\\gone.txt"};
  std::vector<State> Expected{State::File, State::Missing};
  for (int I = 0; I < 4; ++I) {
    const std::u16string Name = u"\\\\lan\\share\\" + Letter(I);
    MakeFile(Name + u".txt");
    MakeFolder(Name + u"-folder");
    Healthy.insert(Healthy.end(), {Name + u".txt", Name + u"-folder", Name + u".missing"});
    Expected.insert(Expected.end(), {State::File, State::Folder, State::Missing});
  }
  for (int Command = 0; Command < 20; ++Command)
    ASSERT_EQ(LookUp(Healthy), Expected) << "command " << Command;

  std::vector<std::u16string> Mixed;
  for (int I = 0; I < 10; ++I)
    Mixed.push_back(u"N:\\" + Letter(I) + u".txt");
  Mixed.insert(Mixed.end(), Healthy.begin(), Healthy.end());
  Expected.insert(Expected.begin(), 10, State::Unanswered);
  for (int Command = 0; Command < 4; ++Command)
    ASSERT_EQ(LookUp(Mixed), Expected) << "command " << Command;
  EXPECT_EQ(MostBlocked(), MaxRootLookups);
}

TEST_F(LookupTest, AnAnswerThatComesWhileTheMenuIsOpenServesTheNextMenuWhileTheShareBlocks) {
  MakeFolder(u"C:\\Editor\\PlugIns");
  Write(u"C:\\Editor\\PlugIns\\Marigolds_Setting.txt",
        "\\\\slow\\share\\a.txt\r\n\\\\slow\\share\\gone.txt");
  std::vector<std::string> Shown;
  standin::SetMenuChooser([&](const standin::TrackCall& Call) {
    Shown.push_back(platform::DescribeMenu(Call.Menu));
    Open(); // both answer now, after the deadline, while the menu is on the screen
    WaitPassed({"a.txt", "gone.txt"});
    return 0;
  });
  RunFavouritesCommand(reinterpret_cast<platform::WindowHandle>(0x4242));
  WaitForThreads(); // the answers have reached the look-ups' side
  Hold();
  standin::SetMenuChooser([&](const standin::TrackCall& Call) {
    Shown.push_back(platform::DescribeMenu(Call.Menu));
    return 0;
  });
  RunFavouritesCommand(reinterpret_cast<platform::WindowHandle>(0x4242));
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_THAT(Shown[0], ::testing::StartsWith("a.txt #1\ngone.txt #2\n"));
  EXPECT_THAT(Shown[1], ::testing::StartsWith("a.txt #1\ngone.txt #2 grayed\n"));
  EXPECT_EQ(Calls("a.txt") + Calls("gone.txt"), 4); // asked again, blocked again
}

TEST_F(LookupTest, TheSettingsFileTakesNoThreadOfItsOwn) {
  MakeFolder(u"C:\\Editor\\PlugIns");
  Write(u"C:\\Editor\\PlugIns\\Marigolds_Setting.txt", "C:\\Missing\\r.txt");
  standin::SetMenuChooser([](const standin::TrackCall&) { return 0; });
  const int32_t Before = standin::DetachedThreadsStarted();
  RunFavouritesCommand(reinterpret_cast<platform::WindowHandle>(0x4242));
  // Finding, looking at and reading it run on the look-up threads, one per core.
  EXPECT_LE(standin::DetachedThreadsStarted() - Before, platform::ProcessorCount());
}

TEST_F(LookupTest, CommandEndsAndOpensAnUnansweredChoiceWhileItsLookUpBlocks) {
  MakeFolder(u"C:\\Editor\\PlugIns");
  Write(u"C:\\Editor\\PlugIns\\Marigolds_Setting.txt",
        "Docs\t\\\\slow\\share\\a.txt /l 3\r\nC:\\Missing\\r.txt");
  std::string Shown;
  standin::SetMenuChooser([&](const standin::TrackCall& Call) {
    Shown = platform::DescribeMenu(Call.Menu);
    return 1;
  });
  RunFavouritesCommand(reinterpret_cast<platform::WindowHandle>(0x4242));
  EXPECT_THAT(Shown, ::testing::StartsWith("Docs #1\nr.txt #2 grayed\n"));
  EXPECT_THAT(
      standin::StartedProcesses(),
      ::testing::ElementsAre(u"\"C:\\Editor\\Editor.exe\" \"\\\\slow\\share\\a.txt\" /l 3"));
  EXPECT_GE(LookupThreads(), 1); // still blocked after the command's memory is gone
}

TEST_F(LookupTest, AStalledFolderKeepsTheOtherFoldersOfItsDriveUntilSeveralStall) {
  // Ten paths in C:\Slow, whose look-ups block, before forty in four other folders of C:.
  std::vector<std::u16string> Paths;
  std::vector<State> Expected(10, State::Unanswered);
  for (int I = 0; I < 10; ++I)
    Paths.push_back(u"C:\\Slow\\" + Letter(I) + u".txt");
  for (int I = 0; I < 40; ++I) {
    Paths.push_back(u"C:\\Work\\" + Letter(I % 4) + u"\\" + Letter(I / 4) +
                    (I % 2 == 0 ? u".txt" : u".missing"));
    if (I % 2 == 0)
      MakeFile(Paths.back());
    Expected.push_back(I % 2 == 0 ? State::File : State::Missing);
  }
  // C:\Slow holds every look-up C: may run (each command adds threads while all block), and is
  // not stalled yet when the next command opens.
  for (const auto Until = LookupClock::now() + Patience;
       MostBlocked() < MaxRootLookups && LookupClock::now() < Until;) {
    TTargetLookups Holding(LookupClock::now() + LookupThreadStep * 2);
    for (int I = 0; I < MaxRootLookups; ++I)
      (void)Holding.Ask(Paths[I]);
    (void)Holding.Answer(0);
  }
  ASSERT_EQ(MostBlocked(), MaxRootLookups);
  // Once it is, the rest of the drive starts, though no answer comes to wake the threads.
  EXPECT_THAT(LookUp({Paths[11], Paths[14]}), ::testing::ElementsAre(State::Missing, State::File));
  for (int Command = 0; Command < 4; ++Command)
    ASSERT_EQ(LookUp(Paths), Expected) << "command " << Command;
  EXPECT_EQ(MostBlocked(), MaxRootLookups);
  EXPECT_EQ(Calls("a.txt"), 4 * 2 + 1); // C:\Work\a\ and \c\ each time, C:\Slow\ once

  // A second folder that stalls stalls the drive.
  EXPECT_THAT(LookUp({u"C:\\Slow\\Two\\z.txt"}), ::testing::ElementsAre(State::Unanswered));
  StallBlocked(MaxRootLookups + 1);
  // Not asked: shown as last answered, if ever.
  EXPECT_THAT(LookUp({u"C:\\Work\\a\\a.txt", u"C:\\Work\\a\\z.txt", u"D:\\d.txt"}),
              ::testing::ElementsAre(State::File, State::Unanswered, State::Missing));
  EXPECT_EQ(Calls("a.txt"), 4 * 2 + 1);
}

TEST_F(LookupTest, LongPathsAreLookedUpInTheLongFormAndOnlyAnAbsentTargetIsGrayed) {
  // Past MAX_PATH, on a drive and on a share, written with '/' and '..' too.
  const std::u16string Long =
      u"C:\\Work\\" + std::u16string(120, u'l') + u"\\" + std::u16string(140, u'm');
  const std::u16string Shared =
      u"\\\\lan\\share\\" + std::u16string(130, u'l') + u"\\" + std::u16string(130, u's');
  for (const std::u16string& Folder : {Long, Shared}) {
    MakeFolder(Folder);
    MakeFile(Folder + u".txt");
  }
  std::u16string Roundabout = u"C:/Work/x/../" + Long.substr(8) + u".txt";
  EXPECT_THAT(
      LookUp({Long + u".txt", Long, Long + u".missing", Shared + u".txt", Shared, Roundabout}),
      ::testing::ElementsAre(State::File, State::Folder, State::Missing, State::File, State::Folder,
                             State::File));
  EXPECT_EQ(LookupForm(Roundabout), u"\\\\?\\" + Long + u".txt");
  EXPECT_EQ(LookupForm(Shared), u"\\\\?\\UNC\\" + Shared.substr(2));
  EXPECT_EQ(LookupForm(u"C:/Work/../x"), u"C:/Work/../x"); // short: the system's own rules

  // A refused look-up says nothing about the target: shown enabled.
  standin::ShowWindowsBehaviour(standin::WindowsBehaviour::AttributeLookupRefused);
  EXPECT_THAT(LookUp({u"C:\\Work\\notes.txt", u"C:\\Work\\gone.txt"}),
              ::testing::ElementsAre(State::Unanswered, State::Missing));
  standin::ShowWindowsBehaviour(std::nullopt);
}

TEST_F(LookupTest, AFileOfManySharesLeavesLaterCommandsTheirAnswersAndIsForgotten) {
  // Servers that are not there answer at once; each share is a root of its own. Kept, they made
  // every later look-up walk them all, so that a command of local paths heard few by its deadline.
  std::vector<std::u16string> Shares;
  for (int I = 0; I < 5000; ++I)
    Shares.push_back(u"\\\\s" + FromUtf8(std::to_string(I)) + u"\\share\\a.txt");
  (void)LookUp(Shares);
  std::vector<std::u16string> Local;
  for (int I = 0; I < 50; ++I)
    Local.push_back(u"C:\\Work\\" + FromUtf8(std::to_string(I)) + u".txt");
  EXPECT_EQ(LookUp(Local), std::vector<State>(Local.size(), State::Missing));
  const LookupStateSize Kept = LookupState();
  EXPECT_LE(Kept.Roots, 2 * MostRoots);
  EXPECT_LE(Kept.FolderAnswers, 2 * MostRoots * MostFolderAnswers);
  EXPECT_LE(Kept.KeptAnswers, 2 * MostKeptAnswers);
}
