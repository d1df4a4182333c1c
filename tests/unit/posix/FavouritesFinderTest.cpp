// Keyboard-first use of the command: where the menu opens, and the finder box that a character
// typed in the menu opens, over the scripted host, menus and file system.

#include "plugin/FavouritesFinder.h"

#include "platform/standin/StandIn.h"
#include "plugin/FavouritesCommand.h"
#include "unit/posix/FavouritesTestFixture.h"

#include <gmock/gmock.h>

#include <optional>

namespace standin = marigold::platform::standin;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A fixed window handle passed to the command; the fixture's host handler ignores the handle it is
// given, so any value works here.
platform::WindowHandle const Editor = reinterpret_cast<platform::WindowHandle>(0x4242);
// SetUp writes the favourites here, and the tests read it back to see whether a registration wrote
// a line.
constexpr std::u16string_view Settings = u"C:\\Editor\\PlugIns\\Marigolds_Setting.txt";

// Facts.Cursor is always (50, 60), so an expected (50, 60) means the cursor was chosen, and (300,
// 316) is the caret's left and bottom. With no caret, the owner's centre is used: ((100 + 900) /
// 2, (100 + 700) / 2) = (500, 400). A caret of {1400, 990, 1402, 1010} is clamped to the last
// point inside Work, giving (1279, 999). A named source decides on its own; with none, a button
// that is down wins over a key that is down.
TEST(MenuPoint, CursorForTheMouseCaretOrCentreForAKeyInsideTheWorkArea) {
  using platform::InputSource;
  using platform::InvocationFacts;
  using platform::ScreenRect;
  const ScreenRect Owner{100, 100, 900, 700};
  const ScreenRect Work{0, 0, 1280, 1000};
  const ScreenRect Caret{300, 300, 302, 316};
  struct Case {
    const char* Name;
    bool OverOwner;
    InputSource Source;
    bool KeyDown, ButtonDown;
    std::optional<ScreenRect> Caret;
    int32_t X, Y;
  };
  constexpr auto Untold = InputSource::Unavailable;
  for (const Case& C : std::initializer_list<Case>{
           {"mouse over the editor: the cursor", true, Untold, false, false, Caret, 50, 60},
           {"cursor elsewhere: below the caret", false, Untold, false, false, Caret, 300, 316},
           {"a key over the editor: below the caret", true, InputSource::Keyboard, false, false,
            Caret, 300, 316},
           {"the mouse named though a key is down: the cursor", true, InputSource::Pointer, true,
            false, Caret, 50, 60},
           {"no source, a key down: below the caret", true, Untold, true, false, Caret, 300, 316},
           {"no source, a key and a button down: the cursor", true, Untold, true, true, Caret, 50,
            60},
           {"no caret: the editor's centre", false, Untold, false, false, std::nullopt, 500, 400},
           {"a caret off the work area: its edge", false, Untold, false, false,
            ScreenRect{1400, 990, 1402, 1010}, 1279, 999},
       }) {
    InvocationFacts Facts;
    Facts.Cursor = {50, 60};
    Facts.CursorOverOwner = C.OverOwner;
    Facts.Source = C.Source;
    Facts.KeyDown = C.KeyDown;
    Facts.ButtonDown = C.ButtonDown;
    Facts.Caret = C.Caret;
    Facts.OwnerRect = Owner;
    Facts.WorkArea = Work;
    const platform::CursorPoint Point = plugin::MenuPoint(Facts);
    EXPECT_EQ(Point.X, C.X) << C.Name;
    EXPECT_EQ(Point.Y, C.Y) << C.Name;
  }
}

// The tree is a header 仕事 holding the header 報告書, with レポート 5月 (pointing to 月報.xlsx, /l 3) under
// it, and Notes beside it. Gone is a top-level entry whose file is never made, so it is grayed.
class FinderCommandTest : public FavouritesTest {
protected:
  void SetUp() override {
    FavouritesTest::SetUp();
    MakeFolder(u"C:\\Editor\\PlugIns");
    MakeFile(u"C:\\Work\\notes.txt");
    MakeFile(u"C:\\Work\\月報.xlsx");
    // The host reports this as the active file; a file-name-only registration writes
    // "main.c\tC:\src\main.c".
    ActiveFile = u"C:\\src\\main.c";
    Write(Settings, "仕事\r\n"
                    "\t報告書\r\n"
                    "\t\tレポート 5月\tC:\\Work\\月報.xlsx /l 3\r\n"
                    "\tNotes\tC:\\Work\\notes.txt\r\n"
                    "Gone\tC:\\Work\\gone.txt\r\n");
  }
  // What the command started and wrote when the menu's own entry Caption was chosen.
  std::vector<std::u16string> ChosenInTheMenu(std::u16string_view Caption) {
    // The chooser answers the tracked popup with the id of the entry whose caption is Caption, or
    // -1 when no entry has it.
    standin::SetMenuChooser(
        [&](const standin::TrackCall& Call) { return IdOf(Call.Menu, Caption); });
    plugin::RunFavouritesCommand(Editor);
    // The launches are read before Reset, and the chooser is emptied afterwards. This way the run
    // through the box that follows is not answered by the menu and is judged only on its own
    // launches.
    std::vector<std::u16string> Started = standin::StartedProcesses();
    standin::Reset();
    standin::SetMenuChooser({});
    return Started;
  }
  // Runs the command with Typed typed in the menu; the box's user types Text and chooses the row
  // Pick answers (nothing for Esc).
  void TypeInTheMenu(
      char16_t Typed, std::u16string_view Text,
      std::function<std::optional<size_t>(const std::vector<platform::FinderRow>&)> Pick) {
    standin::SetTypedInMenu(Typed);
    // The script captures Text and Pick by reference, so it may only run inside the
    // RunFavouritesCommand call below, while this call's arguments are alive.
    standin::SetFinderScript([&](standin::FinderSession& Session) {
      // These are the rows the typed character alone produced, before the box's user types
      // anything.
      FirstRows = Session.Rows;
      Session.Type(Text);
      Rows = Session.Rows;
      return Pick(Session.Rows);
    });
    plugin::RunFavouritesCommand(Editor);
  }
  // FirstRows is the filter on the character typed in the menu; Rows is the filter after Text was
  // typed into the box.
  std::vector<platform::FinderRow> FirstRows, Rows;
};

// Each case first records what choosing the entry in the menu launches, then finds the same entry
// by typing. Hiragana, half-width katakana, the target's file name, mixed case and a header plus
// caption all reach the entry, and so does 設定 for the settings entry.
TEST_F(FinderCommandTest, EnterDoesWhatTheMenusOwnChoiceDoes) {
  struct Case {
    std::u16string_view Caption; // in the menu
    char16_t Typed;
    std::u16string_view Text; // in the box, the first row
  };
  for (const Case& C : std::initializer_list<Case>{
           {u"レポート 5月", u'れ', u"れぽーと"},
           {u"レポート 5月", u'ﾚ', u"ﾚﾎﾟｰﾄ"},
           {u"レポート 5月", u'月', u"月報"}, // the file name
           {u"Notes", u'n', u"NoT"},
           {u"Notes", u'仕', u"仕事 notes"},
           {plugin::EditSettingsCaption, u'設', u"設定"},
       }) {
    const std::vector<std::u16string> Expected = ChosenInTheMenu(C.Caption);
    // Exactly one launch is required, so an empty list of launches on both sides cannot make the
    // later comparison pass.
    ASSERT_EQ(Expected.size(), 1u);
    // Picks the first row, or answers as Esc when nothing matched, so a failed match shows up as
    // no launch.
    TypeInTheMenu(C.Typed, C.Text, [](const auto& Found) -> std::optional<size_t> {
      return Found.empty() ? std::nullopt : std::optional<size_t>(0);
    });
    // The character is printed as a number because a char16_t does not stream as text.
    EXPECT_EQ(standin::StartedProcesses(), Expected) << int(C.Typed);
    standin::Reset();
  }
}

TEST_F(FinderCommandTest, TheBoxListsTheWholeTreeWithPathsAndGraysWhatTheMenuGrays) {
  // With no selection, the registration by selected text is grayed, as it is in the menu.
  Selection = u"";
  // Typing nothing leaves every entry in Rows. Headers are not rows themselves: they appear only
  // as the path before " ▸ ".
  TypeInTheMenu(u'q', u"", [](const auto&) { return std::nullopt; });
  std::vector<std::pair<std::u16string, bool>> Shown;
  for (const auto& Row : Rows)
    Shown.emplace_back(Row.Text, Row.Enabled);
  EXPECT_THAT(Shown,
              ElementsAre(std::pair{std::u16string(u"仕事 ▸ 報告書 ▸ レポート 5月"), true},
                          std::pair{std::u16string(u"仕事 ▸ Notes"), true},
                          std::pair{std::u16string(u"Gone"), false},
                          std::pair{std::u16string(u"登録 ▸ 選択文字列検索指定の登録"), false},
                          std::pair{std::u16string(u"登録 ▸ 行番号指定の登録"), true},
                          std::pair{std::u16string(u"登録 ▸ ファイル名のみの登録"), true},
                          std::pair{std::u16string(u"設定編集"), true}));
  EXPECT_TRUE(FirstRows.empty()) << "q matches nothing";
}

// Three boxes open. In the first, the only row for "gone" is grayed, so choosing it launches
// nothing; in the other two, the user presses Esc.
TEST_F(FinderCommandTest, EscAndGrayedRowsLaunchAndWriteNothing) {
  const std::string Before = Read(Settings);
  TypeInTheMenu(u'g', u"gone", [](const auto& Found) -> std::optional<size_t> {
    EXPECT_EQ(Found.size(), 1u);
    return 0; // grayed: not chosen
  });
  TypeInTheMenu(u'n', u"notes", [](const auto&) { return std::nullopt; }); // Esc
  TypeInTheMenu(u'登', u"登録", [](const auto&) { return std::nullopt; });
  EXPECT_THAT(standin::StartedProcesses(), IsEmpty());
  EXPECT_EQ(Read(Settings), Before);
  // The count of three shows each box really opened, so the empty launch list and the unchanged
  // file are not just the result of no box running.
  EXPECT_EQ(standin::FinderBoxCount(), 3);
}

TEST_F(FinderCommandTest, RegisteringFromTheBoxWritesTheSameLineAsTheMenu) {
  // フ opens the box, and ふぁいる matches the file-name-only registration, which is the first row
  // chosen.
  TypeInTheMenu(u'フ', u"ふぁいる", [](const auto& Found) -> std::optional<size_t> {
    return Found.empty() ? std::nullopt : std::optional<size_t>(0);
  });
  // The new line comes first in the file and is 22 characters long: "main.c" (6), a tab (1),
  // "C:\src\main.c" (13) and "\r\n" (2).
  EXPECT_EQ(Read(Settings).substr(0, 22), "main.c\tC:\\src\\main.c\r\n");
}

TEST_F(FinderCommandTest, WithoutATypedCharacterNoBoxRuns) {
  standin::SetFinderScript([](auto&) { return std::optional<size_t>(0); });
  // The chooser answers 0, so nothing is chosen in the menu. No character is typed either, so the
  // finder script that would pick row 0 must never run.
  standin::SetMenuChooser([](const auto&) { return 0; });
  plugin::RunFavouritesCommand(Editor);
  EXPECT_EQ(standin::FinderBoxCount(), 0);
  EXPECT_THAT(standin::StartedProcesses(), IsEmpty());
}

} // namespace

// 25 levels of 8,000-character headers over 400 favourites: each entry's path is 200,000
// characters, yet the finder keeps about the file's own size.
TEST_F(FavouritesTest, FinderMemoryIsLinearInTheFileForDeepLongHeaders) {
  std::u16string Text;
  // Line d has d tabs and 8,000 copies of the letter 'a' + d, so each of the 25 headers nests
  // under the one before.
  for (int Depth = 0; Depth < 25; ++Depth)
    Text += std::u16string(static_cast<size_t>(Depth), u'\t') +
            std::u16string(8000, static_cast<char16_t>(u'a' + Depth)) + u"\n";
  // All 400 entries sit at depth 25, under the deepest header.
  for (int I = 0; I < 400; ++I)
    Text += std::u16string(25, u'\t') + u"C:\\Work\\n" + FromUtf8(std::to_string(I)) + u".txt\n";
  const auto Lines = LinesOf(Text);
  const TFavouritesMenu Menu = MenuOf(*Lines);
  const plugin::TFavouritesFinder Finder(Menu.Root(), *Lines);
  // Writing out every entry's path would take about 400 × 200,000 characters. The bound of three
  // times the text shows the header texts are shared.
  EXPECT_LE(Finder.StoredChars(), 3 * Text.size());
  const std::vector<const plugin::TFinderEntry*> Found = Finder.Filter(u"n399");
  ASSERT_EQ(Found.size(), 1u);
  const std::u16string Shown = Finder.Shown(*Found[0]);
  // Each of the 25 headers adds 8,000 characters plus the separator, and the entry adds its file
  // name, "n399.txt" (8), not its full path.
  EXPECT_EQ(Shown.size(), 25 * (8000 + plugin::FinderPathSeparator.size()) + 8);
  EXPECT_TRUE(Shown.starts_with(u"aaa") && Shown.ends_with(u" ▸ n399.txt"));
}
