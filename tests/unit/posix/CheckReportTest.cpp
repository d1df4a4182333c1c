// marigold-check's report on the format's examples: which lines get which diagnostic, and the
// menu it draws being the plug-in's own.

#include "CheckReport.h"

#include "lib/FileUnit.h"
#include "platform/MenuDrawing.h"
#include "platform/WindowsErrors.h"
#include "platform/standin/FilesStandIn.h"
#include "platform/standin/ShellStandIn.h"
#include "plugin/FavouritesMenu.h"
#include "unit/posix/FavouritesTestFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <regex>
#include <set>
#include <thread>

using namespace marigold::check;

namespace {

// One example settings file. Name becomes the instantiated test's name, and Bytes go to
// CheckSettings unchanged. Diagnostics lists, in report order, every diagnostic after the first,
// each as Render writes it. The first is always the encoding note, compared separately with
// Encoding.
struct CheckCase {
  // Used by googletest as the test name, so it holds only letters and digits, as every row's
  // CamelCase name does.
  const char* Name;
  // May hold NUL bytes. Rows that need them give an explicit length, such as the 6 bytes of
  // Utf16WithoutMark.
  std::string_view Bytes;
  // "LINE kind arg|arg [rule R] [disabled|grayed] [because LINE] [hides A,B]", causes first, the
  // encoding note left out
  std::vector<std::string> Diagnostics;
  // Render's text for the detected encoding. Rows with neither a mark nor valid multi-byte UTF-8
  // keep "ANSI".
  std::string_view Encoding = "ANSI";
  // Advice no message may give here, in either language: the fix for a later symptom.
  std::vector<std::string_view> Never = {};
};

// The fixes for what follows from spaces where a TAB belongs, and indentation for a top-level line.
const std::vector<std::string_view> ColonFix = {"remove that colon", "そのコロンを取り除いて"};
// Each vector pairs an English and a Japanese fragment of one piece of advice. A row listing one
// as Never fails if any of its diagnostics' messages, in either language, contains either
// fragment.
const std::vector<std::string_view> BackslashFix = {"one \\ between names", "名前の間の \\ は"};
const std::vector<std::string_view> SlashFix = {"in place of each /", "/ をすべて"};
const std::vector<std::string_view> IndentFix = {"indent it with TAB", "TAB で字下げ"};
const std::vector<std::string_view> RelativeFix = {"write the whole path", "相対パスのため"};
const std::vector<std::string_view> OptionFix = {"half-width space", "半角スペース"};

// On disk: C:\Work (folder) and C:\Work\notes.txt; the settings file lies in C:\Work. The
// environment variable W is C:\Work, HALF C:\Work\ and half the longest path in 'a'.
const CheckCase CheckCases[] = {
    {"OrdinaryEntriesSayNothing",
     "A\r\n\tC:\\Work\\notes.txt\r\n\t-\r\nN\tC:\\Work /l 3\r\n-\r\n",
     {}},
    {"JumpIsIgnoredAndItsHeaderNeverClosed",
     "A\n\t\t\tX\nC:\\Work",
     {"2 ignored-jump-hides 3|1|2 hides A", "1 header-never-closed A because 2"}},
    {"JumpInsideASubmenu",
     "A\n\tB\n\t\t\tX\n\tC:\\Work\nC:\\Work\\notes.txt",
     {"3 ignored-jump-hides 3|2|1 hides B", "2 header-never-closed B because 3"}},
    {"LinesBeforeTheFirstTopLevelLine",
     "\ta\n\t\tb\nC:\\Work",
     {"1 ignored-before-top 1", "2 ignored-before-top 2"}},
    {"EntriesOfASubmenuNeverClosed",
     "H\n\tC:\\Work\n\tB\n\t\t\tX\nC:\\Work\\notes.txt",
     {"4 ignored-jump-hides 3|2|1 hides H,B", "1 header-never-closed H because 4",
      "2 not-shown because 4", "3 header-never-closed B because 4"}},
    {"SubmenuClosedInsideOneNeverClosed",
     "H\n\tG\n\t\tC:\\Work\n\t\t-\n\tB\n\t\t\tX\nC:\\Work\\notes.txt",
     {"6 ignored-jump-hides 3|2|1 hides H,B", "1 header-never-closed H because 6",
      "3 not-shown because 6", "4 not-shown because 6", "5 header-never-closed B because 6"}},
    {"TooDeepWithoutLosingASubmenu", "B\n\t\tX\n\tC:\\Work", {"2 ignored-jump 2|1|1"}},
    {"HeaderMadeByATooDeepLine",
     "Docs\tC:\\Work\n\t\tC:\\Work\\notes.txt\nC:\\Work\\notes.txt",
     {"2 ignored-jump-hides 2|1|1 hides Work", "1 header-with-target C:\\Work because 2",
      "1 header-never-closed Work because 2"}},
    {"HeaderSwallowsItsTarget",
     "Docs\tC:\\Work\n\tC:\\Work\\notes.txt",
     {"1 header-with-target C:\\Work"}},
    {"EmptyLinesAndAnEmptyHeader",
     "\r\n  \r\nC:\\Work\r\n\r\n\tC:\\Work\\notes.txt",
     {"1 empty-line", "2 empty-line", "4 empty-header"}},
    {"ThreeOrMoreFields", "a\tb\tc\na\t\tc", {"1 too-many-fields 3", "2 too-many-fields 3"}},
    {"RelativePathAndItsAbsoluteForm",
     "notes.txt\nN\t..\\x.txt /l 3\nC:x",
     {"1 relative notes.txt|C:\\Work\\notes.txt", "2 relative ..\\x.txt|C:\\x.txt",
      "3 relative C:x|"}},
    {"InvalidPathsNameTheirRule",
     "C:/Work\nx\\..\\y\nC:\\a\\\\b\n\\x\nC:\\.git\nC:\\a:b\nN\t /l 3\n//srv/share/a.txt",
     {"1 invalid-path C:/Work rule 1", "2 invalid-path x\\..\\y rule 5",
      "3 invalid-path C:\\a\\\\b rule 4", "4 invalid-path \\x rule 3",
      "5 invalid-path C:\\.git rule 6", "6 invalid-path C:\\a:b rule 7", "7 invalid-path  rule 2",
      "8 invalid-path //srv/share/a.txt rule 1"}},
    {"MissingTarget",
     "Report\tC:\\Missing\\report.txt /l 5",
     {"1 missing C:\\Missing\\report.txt"}},
    {"SameTargetTwice", "C:\\Work\nW\tc:\\WORK\nC:\\Work /l 3", {"2 duplicate 1"}},
    {"Utf8WithMark",
     "\xEF\xBB\xBF\xE3\x83\xA1\xE3\x83\xA2\tC:\\Work\\notes.txt",
     {},
     "UTF-8 (BOM)"},
    {"Utf8WithABrokenLine",
     "\xE3\x83\xA1\xE3\x83\xA2\tC:\\Work\\notes.txt\n\xE3\x83\tC:\\Work",
     {"0 looks-like-utf-8 2"}},
    {"Utf8WithABrokenByteCountsTheFilesLines", // read as ANSI: the break after ト is taken in
     "\xE3\x83\x8E\xE3\x83\xBC\xE3\x83\x88\n\tC:\\Work\\notes.txt\nC:\\Work\\gone.txt\n"
     "\xE3\x83\tC:\\Work\\notes.txt\n",
     {"0 looks-like-utf-8 4", "3 missing C:\\Work\\gone.txt", "4 duplicate 1"}},
    {"LfAnsiLeadByteTakesTheLineBreak",
     "\x83\x81\x83\x82\x83\nC:\\Work\\gone1.txt\nC:\\Work\\gone2.txt\n\x83\n",
     {"1 joined-line ANSI|2", "1 invalid-path メモ・C:\\Work\\gone1.txt rule 7",
      "3 missing C:\\Work\\gone2.txt", "4 unstorable-bytes ANSI", "4 relative ・|C:\\Work\\・"}},
    {"CrLfAnsiLeadByteKeepsTheLineBreak",
     "\x83\x81\x83\x82\x83\r\nC:\\Work\\gone1.txt\r\nC:\\Work\\gone2.txt\r\n",
     {"1 unstorable-bytes ANSI", "1 relative メモ・|C:\\Work\\メモ・",
      "2 missing C:\\Work\\gone1.txt", "3 missing C:\\Work\\gone2.txt"}},
    {"Utf16WithoutMark", std::string_view("-\0\n\0-\0", 6), {"0 looks-like-utf-16 LE"}},
    {"Utf16WithHalfAUnitAtTheEnd",
     std::string_view("\xFF\xFE"
                      "C\0:\0\\\0W\0o\0r\0k\0\n\0x",
                      19),
     {"2 unstorable-bytes UTF-16 LE", "2 relative \xEF\xBF\xBD|C:\\Work\\\xEF\xBF\xBD"},
     "UTF-16 LE"},
    {"Utf8BytesThatAreNoCharacter",
     "\xEF\xBB\xBF"
     "C:\\Work\n\xFF\tC:\\Work\\notes.txt",
     {"2 unstorable-bytes UTF-8 (BOM)"},
     "UTF-8 (BOM)"},
    {"NamedCauses",
     ";C:\\Work\\old.txt\n#メモ\tC:\\Work\\notes.txt\n\"C:\\Work\\notes.txt\"\n"
     "C:\\Work\\notes.txt\u3000/l 120\nN\tC:\\Work\\notes.txt\u3000 /l "
     "1\n\u3000C:\\Work\\notes.txt\n"
     "C:\\Work\\\nC:\\\n\u3000W\tC:\\Work /l 1\nM\t\u3000C:\\Work\\notes.txt",
     {"1 comment-line ; disabled", "2 comment-line #",
      "3 quoted-path \"C:\\Work\\notes.txt\" disabled",
      "4 full-width-space-option C:\\Work\\notes.txt\u3000/l 120|C:\\Work\\notes.txt disabled",
      "5 full-width-space-option C:\\Work\\notes.txt\u3000|C:\\Work\\notes.txt grayed",
      "6 full-width-space-first \u3000C:\\Work\\notes.txt disabled",
      "7 trailing-backslash C:\\Work\\|Folder ", "8 root-without-caption C:\\|Folder ",
      "9 full-width-space-first \u3000W\tC:\\Work /l 1",
      "10 full-width-space-first \u3000C:\\Work\\notes.txt disabled"},
     "UTF-8"},
    {"FullWidthIndentOfAHeader",
     "\u3000H\n\tC:\\Work",
     {"1 full-width-space-first \u3000H"},
     "UTF-8"},
    // The slips people make by hand: the one cause that explains the line, none of its symptoms.
    {"SpacesForTheTab",
     "メモ    C:\\Work\\notes.txt\nメモ %W%\\notes.txt\nメモ\u3000 C:\\Work",
     {"1 spaces-for-tab メモ    C:\\Work\\notes.txt|メモ disabled",
      "2 expanded メモ %W%\\notes.txt|メモ C:\\Work\\notes.txt",
      "2 spaces-for-tab メモ %W%\\notes.txt|メモ disabled",
      "3 spaces-for-tab メモ\u3000 C:\\Work|メモ disabled"},
     "UTF-8",
     ColonFix},
    {"SpacesBeforeAShare",
     "メモ  \\\\srv\\share\\a.txt",
     {"1 spaces-for-tab メモ  \\\\srv\\share\\a.txt|メモ disabled"},
     "UTF-8",
     BackslashFix},
    {"IndentedWithSpacesUnderACaption",
     "仕事\n    報告\tC:\\Work\\notes.txt\n\u3000C:\\Work",
     {"2 space-indent 仕事|1", "1 caption-without-entries 仕事 disabled because 2",
      "3 space-indent 仕事|1 disabled"},
     "UTF-8",
     RelativeFix},
    {"IndentedWithSpacesInsideASubmenu",
     "H\n\tC:\\Work\n  C:\\Work\\notes.txt\nC:\\Work\n  C:\\Work\\notes.txt",
     {"3 space-indent H|1", "4 duplicate 2", "5 duplicate 3"}},
    {"CaptionAlone",
     "見出し\nC:\\Work",
     {"1 caption-without-entries 見出し disabled"},
     "UTF-8",
     RelativeFix},
    {"SlashComment", "// メモ", {"1 comment-line // disabled"}, "UTF-8", SlashFix},
    {"FullWidthSpaceAfterThePath",
     "C:\\Work\\notes.txt\u3000",
     {"1 full-width-space-end C:\\Work\\notes.txt\u3000 grayed"},
     "UTF-8",
     OptionFix},
    {"FullWidthSpaceFirstOnATopLevelLine",
     "C:\\Work\n\u3000C:\\Work\\notes.txt\n  C:\\Work\\notes.txt",
     {"2 full-width-space-first \u3000C:\\Work\\notes.txt disabled"},
     "UTF-8",
     IndentFix},
    {"EnvironmentVariables",
     "%W%\\notes.txt\n%NOPE%\\x.txt\nC:\\%NOPE%\\x.txt\n%w%\\gone.txt\nC:\\Work\\notes.txt",
     {"1 expanded %W%\\notes.txt|C:\\Work\\notes.txt", "2 unset-variable %NOPE% disabled",
      "3 unset-variable %NOPE% grayed", "4 expanded %w%\\gone.txt|C:\\Work\\gone.txt",
      "4 missing C:\\Work\\gone.txt", "5 duplicate 1"}},
    // A file given is no reason to contact its servers, and a variable never names one.
    {"ServerPaths",
     "\\\\srv\\share\\a.txt\n%SRV%\\a.txt\n\\\\%HOST%\\share\\b.txt\nC:\\Work\\%%W%%.txt",
     {"1 network-not-asked \\\\srv\\share\\a.txt", "2 expanded %SRV%\\a.txt|\\\\srv\\share\\a.txt",
      "2 server-from-variable %SRV%\\a.txt|\\\\srv", "2 duplicate 1",
      "3 expanded \\\\%HOST%\\share\\b.txt|\\\\srv\\share\\b.txt",
      "3 server-from-variable \\\\%HOST%\\share\\b.txt|\\\\srv",
      "4 expanded C:\\Work\\%%W%%.txt|C:\\Work\\%W%.txt", "4 missing C:\\Work\\%W%.txt"}},
    {"ExpansionPastTheLongestPath",
     "%HALF%%HALF%\\x.txt",
     {"1 path-too-long %HALF%%HALF%\\x.txt|32767 disabled"}},
};

std::string Render(const Diagnostic& D) {
  std::string Out = std::to_string(D.Line) + " " + std::string(ProblemName(D.Kind));
  for (size_t I = 0; I < D.Args.size(); ++I)
    Out += (I ? "|" : " ") + ToUtf8(D.Args[I]);
  // Only InvalidPath prints its rule, as the enum's integer value.
  if (D.Kind == Problem::InvalidPath)
    Out += " rule " + std::to_string(static_cast<int>(D.Rule));
  // None prints nothing. Any effect other than Disabled prints " grayed".
  if (D.Effect != Outcome::None)
    Out += D.Effect == Outcome::Disabled ? " disabled" : " grayed";
  // The rows number lines from 1, so 0 means the diagnostic names no cause line.
  if (D.Because != 0)
    Out += " because " + std::to_string(D.Because);
  // Submenu captions are joined with commas after a single " hides ".
  for (size_t I = 0; I < D.Hidden.size(); ++I)
    Out += std::string(I ? "," : " hides ") + ToUtf8(D.Hidden[I]);
  return Out;
}

// Parametrised over CheckCases, with FavouritesTest's SetUp run first by the override below.
class CheckReportTest : public FavouritesTest, public ::testing::WithParamInterface<CheckCase> {
protected:
  // Creates the file and variables the comment above CheckCases describes, which every row relies
  // on. HALF is "C:\Work\" (8 units) plus 16384 'a'. So "%HALF%%HALF%\x.txt" expands to 2 × 16392
  // + 6 = 32790 units, past the 32767 that ExpansionPastTheLongestPath expects.
  void SetUp() override {
    FavouritesTest::SetUp();
    MakeFile(u"C:\\Work\\notes.txt");
    platform::standin::SetEnvironmentValue(u"W", u"C:\\Work");
    // SRV names a share, so ServerPaths sees "%SRV%\a.txt" expand to a server path with server
    // \\srv.
    platform::standin::SetEnvironmentValue(u"SRV", u"\\\\srv\\share");
    platform::standin::SetEnvironmentValue(u"HOST", u"srv");
    platform::standin::SetEnvironmentValue(u"HALF", u"C:\\Work\\" + std::u16string(16384, u'a'));
  }
  static Report Check(std::string_view Bytes) {
    // A look-up of a server's path reaches the server: none is made unless asked for.
    platform::standin::SetLookupHook([](const std::string& Native) {
      // An EXPECT inside the hook records its failure against whichever test is running when the
      // look-up happens.
      EXPECT_EQ(Native.find("/UNC/"), std::string::npos) << Native;
    });
    // With this base, "notes.txt" resolves to C:\Work\notes.txt and "..\x.txt" to C:\x.txt, as
    // RelativePathAndItsAbsoluteForm expects.
    Report R = CheckSettings(Bytes, u"C:\\Work\\", LookupClock::now() + LookupDeadline);
    // Reset so the hook does not reach tests that call CheckSettings directly.
    platform::standin::SetLookupHook(nullptr);
    return R;
  }
};

} // namespace

// Each example must report exactly its listed diagnostics in order. No message may carry the row's
// forbidden advice, the exit status must follow from the warnings, and the drawing must match the
// plug-in's own menu.
TEST_P(CheckReportTest, ReportsEachLineThatIsNoOrdinaryEntry) {
  const CheckCase& C = GetParam();
  const Report R = Check(C.Bytes);
  // ASSERT rather than EXPECT, so an empty report stops before index 0 is read.
  ASSERT_FALSE(R.Diagnostics.empty());
  // For instance, Utf8WithMark expects "0 encoding UTF-8 (BOM)".
  EXPECT_EQ(Render(R.Diagnostics[0]), "0 encoding " + std::string(C.Encoding));
  std::vector<std::string> Seen;
  // Index 0, the encoding note, is skipped, which is why no row lists it.
  for (size_t I = 1; I < R.Diagnostics.size(); ++I)
    Seen.push_back(Render(R.Diagnostics[I]));
  EXPECT_EQ(Seen, C.Diagnostics);
  // Every diagnostic is searched, the encoding note included, in both languages, for each
  // forbidden fragment.
  for (const Diagnostic& D : R.Diagnostics)
    for (const Language Lang : {Language::English, Language::Japanese})
      for (const std::string_view Never : C.Never)
        EXPECT_THAT(ToUtf8(DiagnosticMessage(D, Lang)), ::testing::Not(::testing::HasSubstr(Never)))
            << Render(D);
  // Exit status is 1 exactly when some diagnostic has warning severity. Notes alone leave 0.
  const bool Warned = std::any_of(R.Diagnostics.begin(), R.Diagnostics.end(),
                                  [](const Diagnostic& D) { return D.Level == Severity::Warning; });
  EXPECT_EQ(ExitStatus(R), Warned ? 1 : 0);

  // The drawing is the plug-in's own menu of the same lines.
  TCommonStringRecordList Lines;
  // The menu is rebuilt from the same bytes through the same detection and decoding the plug-in
  // uses. Its description must equal R.Drawing character for character.
  Lines.SetText(DecodeText(C.Bytes, DetectTextEncoding(C.Bytes)));
  EXPECT_EQ(R.Drawing, platform::DescribeMenu(MenuOf(Lines).Root()));
}

// The lambda makes each row's Name the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Examples, CheckReportTest, ::testing::ValuesIn(CheckCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Asked for, the servers a line names are looked up; one a variable names still is not.
TEST_F(CheckReportTest, LooksUpServersOnlyWhenAsked) {
  MakeFile(u"\\\\srv\\share\\a.txt");
  // An empty base folder. Both lines are absolute, so none is resolved against it.
  const Report R = CheckSettings("\\\\srv\\share\\gone.txt\n%SRV%\\gone.txt", u"",
                                 LookupClock::now() + LookupDeadline, /*AskServers=*/true);
  std::vector<std::string> Seen;
  for (const Diagnostic& D : R.Diagnostics)
    Seen.push_back(Render(D));
  EXPECT_EQ(Seen, (std::vector<std::string>{"0 encoding ANSI", "1 missing \\\\srv\\share\\gone.txt",
                                            "2 expanded %SRV%\\gone.txt|\\\\srv\\share\\gone.txt",
                                            "2 server-from-variable %SRV%\\gone.txt|\\\\srv",
                                            "2 duplicate 1"}));
}

// The copies beside the file that no save of this user recorded are named, also when the
// plug-in named them before; the checker leaves every copy where it is.
TEST_F(CheckReportTest, NamesCopiesNoSaveOfThisUserMade) {
  // The settings file and the folder the save records its copies in.
  const std::u16string File = u"C:\\Settings\\Marigolds_Setting.txt", Copies = u"C:\\Copies";
  // Its size and CRC-32 in the name, as a save's own copy would carry them.
  const std::u16string Planted = File + u".~c000000077034e4960000000469a8d393.0001";
  // Plant writes a copy beside the file that no save made. KeepBackup runs a real save whose
  // backup stays behind. NamedBefore has RecoverInterruptedSave see the planted copy first. Named
  // lists the copy-not-ours diagnostics expected.
  const struct {
    const char* Name;
    bool Plant, KeepBackup, NamedBefore;
    std::vector<std::string> Named;
  } Rows[] = {
      {"a planted copy", true, false, false, {"0 copy-not-ours " + ToUtf8(Planted)}},
      {"a planted copy the plug-in named",
       true,
       false,
       true,
       {"0 copy-not-ours " + ToUtf8(Planted)}},
      {"a copy of ours a scanner kept", false, true, false, {}},
  };
  // Both folders are emptied and recreated per row, so no row sees another's copies.
  for (const auto& Row : Rows) {
    // Prefixes every failure inside the loop body with the row's name.
    SCOPED_TRACE(Row.Name);
    std::filesystem::remove_all(Native(u"C:\\Settings"));
    std::filesystem::remove_all(Native(Copies));
    MakeFolder(u"C:\\Settings");
    MakeFolder(Copies);
    // The one line "C:\Work" names an existing folder, so the settings alone raise no warning. The
    // exit status then depends only on copy diagnostics.
    Write(File, "C:\\Work");
    if (Row.Plant)
      Write(Planted, "planted");
    if (Row.KeepBackup) {
      // Removal of any name containing ".~b" fails with a sharing violation, and every other step
      // returns 0 and proceeds. The save thus leaves its backup beside the file.
      platform::standin::SetFileStepHook(
          [](platform::standin::FileStep Step, const std::string& N) {
            return Step == platform::standin::FileStep::Remove && N.find(".~b") != std::string::npos
                       ? marigold::platform::WindowsError::SharingViolation
                       : 0;
          });
      // A save that passes the Copies folder, whose leftover backup the check must then not name.
      SaveAnsiStringToFile(File, "C:\\Work\\notes.txt", SaveMode::ReplaceOrCreate, Copies);
      platform::standin::SetFileStepHook(nullptr);
    }
    if (Row.NamedBefore) {
      // The planted copy is the one copy RecoverInterruptedSave calls not ours. The check below
      // must still name it after that.
      EXPECT_EQ(RecoverInterruptedSave(File, Copies).NotOurs.size(), 1u);
    }
    // Counts the entries directly inside C:\Settings.
    const auto Beside = [] {
      return std::distance(std::filesystem::directory_iterator(Native(u"C:\\Settings")), {});
    };
    const auto Before = Beside();
    // 1 for the settings file alone, 2 once a planted copy or kept backup lies beside it.
    ASSERT_EQ(Before, Row.Plant || Row.KeepBackup ? 2 : 1);
    Report R = Check(Read(File));
    // Adds the diagnostics about copies to R. Only the CopyNotOurs ones are compared, so the
    // encoding note drops out.
    CheckCopies(R, File, Copies);
    std::vector<std::string> Seen;
    for (const Diagnostic& D : R.Diagnostics)
      if (D.Kind == Problem::CopyNotOurs)
        Seen.push_back(Render(D));
    EXPECT_EQ(Seen, Row.Named);
    // copy-not-ours is a warning: exit 1 when one is named, else 0 since "C:\Work" raises none.
    EXPECT_EQ(ExitStatus(R), Row.Named.empty() ? 0 : 1);
    // The directory count must not change; checking copies neither restores nor deletes one.
    EXPECT_EQ(Beside(), Before) << "a copy restored or removed";
    // The JSON form carries the kind exactly when a copy is named.
    EXPECT_EQ(FormatJson(R, File, Language::English).find(u"\"kind\":\"copy-not-ours\",") !=
                  std::u16string::npos,
              !Row.Named.empty());
  }
}

// The cause each settings file's first line diagnostic names, in both languages.
TEST_F(CheckReportTest, NamesTheCauseInBothLanguages) {
  // Each case's bytes and the exact English and Japanese text expected for the first diagnostic
  // after the encoding note.
  const struct {
    std::string_view Bytes;
    std::string_view English, Japanese;
  } Cases[] = {
      {"A\n\t\t\tX\nC:\\Work",
       "ignored: indented 3 levels deep, where 1 is the most allowed (one more than the line "
       "before), and with it the menu loses the submenu \"A\" with all its entries; remove 2 "
       "levels "
       "of indentation",
       "字下げが 3 段ありますが、ここでは 1 段 (前の行より 1 段深い) までなので、この行は無視され、"
       "サブメニュー「A」とその中の項目もメニューから消えます。字下げを 2 段減らしてください"},
      {"C:\\Work\\notes.txt\u3000/l 120",
       "C:\\Work\\notes.txt\u3000/l 120 has a full-width space after \"C:\\Work\\notes.txt\": the "
       "entry is disabled; type a half-width space there instead (an option such as /l 120 needs "
       "a half-width space before it)",
       "C:\\Work\\notes.txt\u3000/l 120 は「C:\\Work\\notes.txt」の後ろが全角スペースです。項目は"
       "無効になります。/l 120 などのオプションの前は半角スペースなので、全角スペースを半角スペース"
       "に置き換えてください"},
      {"メモ\u3000C:\\Work\\notes.txt",
       "メモ\u3000C:\\Work\\notes.txt has a full-width space after \"メモ\", so it is not split "
       "into a caption and a path: the entry is disabled; to make \"メモ\" the caption, put one "
       "TAB "
       "in place of the full-width space",
       "メモ\u3000C:\\Work\\notes.txt は「メモ」の後ろが全角スペースのため、表示名とパスに"
       "分かれません。項目は無効になります。「メモ」を表示名にするには、全角スペースを TAB 1 つに"
       "置き換えてください"},
      {"\"C:\\Work\\notes.txt\" /l 3",
       "\"C:\\Work\\notes.txt\" is enclosed in double quotes (as Explorer's \"Copy as path\" "
       "copies it), and a path cannot hold them: the entry is disabled; remove the double quotes",
       "\"C:\\Work\\notes.txt\" は、エクスプローラーの「パスのコピー」(Windows 11 では"
       "「パスとしてコピー」) でコピーしたときのように \" で囲まれています。パスに \" "
       "は使えません。"
       "項目は無効になります。\" を取り除いてください"},
      {"notes.txt",
       "notes.txt is a relative path: the entry is disabled, as only a path from a drive (C:\\...) "
       "or a share (\\\\server\\share\\...) opens; write the whole path from the drive",
       "notes.txt は相対パスのため、項目は無効になります。パスは C:\\… のようにドライブ名から "
       "(共有フォルダーなら \\\\サーバー名\\共有名\\… の形で) 書いてください"},
      {"C:/Work/notes.txt",
       "the path \"C:/Work/notes.txt\" is not valid, as it separates its parts with /: the entry "
       "is disabled; write \\ in place of each /",
       "パス「C:/Work/notes.txt」は区切りに / を使っているため、項目は無効になります。/ をすべて "
       "\\ (円記号) に置き換えてください"},
      {"C:\\Work\\.vscode\\a.json",
       "the path \"C:\\Work\\.vscode\\a.json\" is not valid, as the name of a folder or file in it "
       "begins with a dot (such as .vscode): the entry is disabled; such a file or folder cannot "
       "be a favourite; favour the folder that holds it",
       "パス「C:\\Work\\.vscode\\a.json」はドットで始まる名前のフォルダーかファイル (.vscode "
       "など) を含むため、項目は無効になります。このようなファイルやフォルダーはお気に入りに"
       "できません。それを含むフォルダーをお気に入りにしてください"},
      {"C:\\Work\\gone.txt",
       "the target C:\\Work\\gone.txt does not exist: the entry is grayed; check the path for a "
       "slip, a renamed or moved file, or a share that is not connected, or delete the line if you "
       "no longer need it",
       "C:\\Work\\gone.txt が見つからないため、項目は灰色になります。パスの入力に誤りがないか、"
       "ファイルの名前が変わったり移動したりしていないか、共有フォルダーにつながっているかを"
       "確かめてください。要らなくなったお気に入りなら、行を削除してください"},
      {"a\tb\tc",
       "the line has 3 TAB-separated fields, but at most 2 (caption and path) are allowed: the "
       "entry is disabled and shows the whole line; leave exactly one TAB between the caption and "
       "the path",
       "TAB で区切られた欄が 3 個ありますが、欄は表示名とパスの 2 個までなので、行全体を表示名と"
       "する無効な項目になります。表示名とパスの間の TAB を 1 つにしてください"},
      {"C:\\Work\n\nC:\\Work",
       "empty line: a disabled entry without a caption; delete the line (a line holding only - "
       "draws a separator)",
       "空行は、表示名のない無効な項目になります。空行を削除してください。区切り線を入れるには、- "
       "だけの行を書きます"},
      {"# C:\\Work\\old.txt",
       "comments are not supported: a line starting with \"#\" is read as a favourite like any "
       "other: the entry is disabled; delete the line if it was meant as a remark",
       "コメントは書けません。「#」で始まる行も、ほかの行と同じくお気に入りとして読まれます。項目は"
       "無効になります。メモのつもりで書いた行なら、行ごと削除してください"},
      {"\t\u3000C:\\Work",
       "ignored: the line is indented, but comes before the first line without indentation; remove "
       "its indentation",
       "字下げのない最初の行より前にある、字下げされた行なので、無視されます。"
       "字下げをなくしてください"},
      {"\u3000C:\\Work",
       "\u3000C:\\Work begins with a full-width space: the entry is disabled; delete it",
       "\u3000C:\\Work は全角スペースで始まっています。項目は無効になります。行頭の全角スペースを"
       "削除してください"},
      {"C:\\Work\\",
       "C:\\Work\\ ends in \\, so the entry's caption is \"Folder \", without a name; "
       "remove the \\ at its end",
       "C:\\Work\\ は \\ で終わっているため、表示名が「Folder 」となり、名前が出ません。末尾の \\ "
       "を削除してください"},
      {"%ONEDRIVE%\\notes.txt",
       "%ONEDRIVE% is not set here: the entry is disabled; set the environment variable, or write "
       "the path out in full",
       "環境変数 %ONEDRIVE% はこの環境では設定されていません。項目は無効になります。環境変数を設定"
       "するか、パスを省略せずに書いてください"},
      {"%W%\\notes.txt",
       "with its environment variables put in, %W%\\notes.txt is C:\\Work\\notes.txt here",
       "環境変数を展開すると、%W%\\notes.txt はこの環境では C:\\Work\\notes.txt になります"},
      {"\xE3\x83\xA1\xE3\x83\xA2\n\xE3\x83",
       "the file is UTF-8, but line 2 holds a byte that is not, so the plug-in reads the "
       "whole file as ANSI (Shift_JIS on Japanese Windows) and its Japanese text comes out "
       "garbled; open the "
       "file in the editor as UTF-8 (not as Shift_JIS), correct the character on line 2, and save "
       "it as UTF-8",
       "このファイルは UTF-8 ですが、2 行目に UTF-8 として読めないバイトがあるため、プラグインは"
       "ファイル全体をシフト JIS (ANSI) として読み、日本語が文字化けします。エディターで文字コード"
       "を UTF-8 に指定してファイルを開き直し、2 行目のその文字を直してから、UTF-8 で保存して"
       "ください"},
  };
  // Each case goes through Check, so the server look-up hook applies here too.
  for (const auto& C : Cases) {
    const Report R = Check(C.Bytes);
    // Two diagnostics at least: the encoding note, then the one compared.
    ASSERT_GE(R.Diagnostics.size(), 2u) << C.Bytes;
    EXPECT_EQ(ToUtf8(DiagnosticMessage(R.Diagnostics[1], Language::English)), C.English);
    EXPECT_EQ(ToUtf8(DiagnosticMessage(R.Diagnostics[1], Language::Japanese)), C.Japanese);
  }
}

// Every text has both languages, with the same placeholders.
TEST(CheckMessages, EveryTextHasBothLanguagesAlike) {
  // Collects placeholders written as one digit or lowercase letter in braces; "{10}" would not
  // match. The multiset is reduced to a set, so only which placeholders appear is compared. A text
  // using {0} twice equals one using it once.
  const auto Placeholders = [](std::u16string_view Text) {
    const std::string Utf8 = ToUtf8(Text);
    std::multiset<std::string> Found;
    const std::regex Placeholder("\\{[0-9a-z]\\}");
    for (auto M = std::sregex_iterator(Utf8.begin(), Utf8.end(), Placeholder);
         M != std::sregex_iterator(); ++M)
      Found.insert(M->str());
    return std::set<std::string>(Found.begin(), Found.end());
  };
  // A key met twice fails, detected by insert's second being false.
  std::set<std::string_view> Keys;
  for (const Message& M : Messages()) {
    EXPECT_FALSE(M.English.empty()) << M.Key;
    EXPECT_FALSE(M.Japanese.empty()) << M.Key;
    EXPECT_EQ(Placeholders(M.English), Placeholders(M.Japanese)) << M.Key;
    EXPECT_TRUE(Keys.insert(M.Key).second) << M.Key << " twice";
  }
}

// An empty line and a duplicate are notes, so exit 0. A relative path is a warning, so exit 1.
TEST_F(FavouritesTest, CheckSeverityDecidesTheExitStatus) {
  MakeFile(u"C:\\Work\\notes.txt");
  // A lambda, so each call gets a deadline measured from its own start.
  const auto Deadline = [] { return LookupClock::now() + LookupDeadline; };
  EXPECT_EQ(
      ExitStatus(CheckSettings("C:\\Work\\notes.txt\n\nC:\\Work\\notes.txt", u"", Deadline())),
      0); // an empty line and a duplicate are notes
  EXPECT_EQ(ExitStatus(CheckSettings("notes.txt", u"", Deadline())), 1);
}

// 3,000 levels of nesting: the drawing was once copied into each level above it (25 s then).
TEST_F(FavouritesTest, CheckDrawsThreeThousandLevelsInOnePass) {
  constexpr size_t Levels = 3000;
  std::string Bytes, Drawing;
  for (size_t Depth = 0; Depth < Levels; ++Depth) {
    Bytes += std::string(Depth, '\t') + "h\n";
    Drawing += std::string(2 * Depth, ' ') + "h >\n";
  }
  Bytes += std::string(Levels, '\t') + "x";
  Drawing += std::string(2 * Levels, ' ') + "x #" + std::to_string(Levels + 1) + " disabled\n";
  const Report R = CheckSettings(Bytes, u"", LookupClock::now() + LookupDeadline);
  EXPECT_EQ(R.Drawing, Drawing);
  // Walks the tree one child per level. Each of the 3000 levels must hold exactly one item.
  const std::vector<TreeItem>* Level = &R.Tree;
  for (size_t Depth = 0; Depth < Levels; ++Depth) {
    ASSERT_EQ(Level->size(), 1u) << Depth;
    Level = &Level->front().Children;
  }
  ASSERT_EQ(Level->size(), 1u);
  // The item's line is an int32_t, hence the cast of 3001.
  EXPECT_EQ(Level->front().Line, static_cast<int32_t>(Levels + 1));
}

// The hook delays look-ups of paths containing "/Slow/" by 300 ms. The check must not wait beyond
// its deadline and reports the target unanswered. The entry is still drawn enabled, since only the
// check lacks the answer.
TEST_F(FavouritesTest, CheckNotesATargetThatDoesNotAnswerInTime) {
  platform::standin::SetLookupHook([](const std::string& Native) {
    if (Native.find("/Slow/") != std::string::npos)
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  const Report R = CheckSettings("C:\\Slow\\late.txt", u"", LookupClock::now() + LookupDeadline);
  ASSERT_EQ(R.Diagnostics.size(), 2u);
  EXPECT_EQ(Render(R.Diagnostics[1]), "1 unanswered C:\\Slow\\late.txt|200");
  EXPECT_EQ(R.Drawing, "late.txt #1\n"); // enabled, as the menu shows it
  // Waits for the delayed look-up thread to end, so it cannot outlive this test.
  while (LookupThreads() != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(FavouritesTest, CheckTextAndJsonForms) {
  const Report R = CheckSettings("A\n\t\t\tX\nnotes.txt", u"", LookupClock::now() + LookupDeadline);
  EXPECT_EQ(ToUtf8(FormatLines(R, u"s.txt", Language::English)),
            "The menu (the favourites; the fixed entries 登録, 設定編集 and キャンセル follow "
            "them):\n"
            "  notes.txt #3 disabled\n"
            "(#N: the entry made from line N; grayed: its target is not found; disabled: it cannot "
            "be chosen, though Windows draws it like any other; >: a submenu)\n"
            "s.txt: note: the plug-in reads this file as ANSI (Shift_JIS on Japanese Windows)\n"
            "s.txt:2: warning: ignored: indented 3 levels deep, where 1 is the most allowed (one "
            "more than the line before), and with it the menu loses the submenu \"A\" with all its "
            "entries; remove 2 levels of indentation\n"
            "s.txt:1: warning: the submenu \"A\" does not appear in the menu (because of line 2)\n"
            "s.txt:3: warning: notes.txt is a relative path: the entry is disabled, as only a "
            "path from a drive (C:\\...) or a share (\\\\server\\share\\...) opens; write the "
            "whole path from the drive\n"
            "3 warnings, 1 note\n");
  const std::string Japanese = ToUtf8(FormatLines(R, u"s.txt", Language::Japanese));
  EXPECT_THAT(Japanese, ::testing::HasSubstr("  notes.txt #3 無効\n(#N: N 行目"));
  EXPECT_THAT(Japanese, ::testing::HasSubstr(
                            "s.txt:1: warning: 2 行目が原因で、サブメニュー「A」はメニューに表示"
                            "されません\n"));
  EXPECT_THAT(Japanese, ::testing::EndsWith("警告 3 件、注記 1 件\n"));
  // JSON lists the tree, then the diagnostics. Arguments appear as strings keyed by name, such as
  // "depth":"3".
  const std::string Json = ToUtf8(FormatJson(R, u"s.txt", Language::English));
  EXPECT_THAT(Json, ::testing::StartsWith(
                        "{\"file\":\"s.txt\",\"encoding\":\"ANSI\",\"tree\":[{\"caption\":"
                        "\"notes.txt\",\"id\":3,\"line\":3,\"state\":\"disabled\"}],"
                        "\"diagnostics\":[{\"line\":0,\"severity\":\"note\","));
  EXPECT_THAT(Json, ::testing::HasSubstr("\"depth\":\"3\",\"allowed\":\"1\",\"excess\":\"2\","
                                         "\"submenus\":[\"A\"]}"));
  EXPECT_THAT(Json, ::testing::HasSubstr("\"caption\":\"A\",\"because\":2}"));

  // For people: the file once, then the problems by line, each a sentence, with the guide's labels.
  const std::string People = ToUtf8(FormatText(R, u"my-settings", Language::Japanese));
  EXPECT_THAT(People, ::testing::StartsWith(
                          "点検したファイル: my-settings\n注記: プラグインはこのファイルを"
                          "シフト JIS (ANSI) として読みます。\n\nメニュー"));
  // Captures the line number of each problem sentence, warnings and notes alike.
  const std::regex Problem("([0-9]+) 行目 (警告|注記): [^\n]*。\n");
  std::vector<int> Order;
  for (auto M = std::sregex_iterator(People.begin(), People.end(), Problem);
       M != std::sregex_iterator(); ++M)
    Order.push_back(std::stoi((*M)[1]));
  // 1,2,3 although the report holds them as 2,1,3.
  EXPECT_EQ(Order, (std::vector<int>{1, 2, 3})) << People;
  // find equal to rfind means the file name appears only once.
  EXPECT_EQ(People.find("my-settings"), People.rfind("my-settings"));
  EXPECT_THAT(People, ::testing::EndsWith("警告 3 件、注記 1 件。\n"));

  // A line's variables are said where the line has a problem, and folded into one note elsewhere;
  // a file without problems ends saying so.
  platform::standin::SetEnvironmentValue(u"W", u"C:\\Work");
  MakeFile(u"C:\\Work\\notes.txt");
  const std::string Folded = ToUtf8(FormatText(
      CheckSettings("%W%\\notes.txt\n%W%\\gone.txt", u"", LookupClock::now() + LookupDeadline),
      u"s.txt", Language::English));
  EXPECT_THAT(Folded, ::testing::Not(::testing::HasSubstr("Line 1 ")));
  EXPECT_THAT(Folded, ::testing::HasSubstr("Line 2 note: with its environment variables put in"));
  EXPECT_THAT(Folded, ::testing::HasSubstr(
                          "note: environment variables were put in as set here, and the paths then "
                          "checked, on these lines: 1 ("));
  // A file without problems ends with the sentence saying the menu shows as drawn.
  EXPECT_THAT(
      ToUtf8(FormatText(CheckSettings("%W%\\notes.txt", u"", LookupClock::now() + LookupDeadline),
                        u"s.txt", Language::Japanese)),
      ::testing::EndsWith("問題はありません。メニューは上のとおりに表示されます。\n"));
}

// Captions as the menu shows them. A caption taken from the file name keeps its '&'. In a written
// caption, '&' marks the next letter, shown followed by U+0332, and "&&" shows one '&'.
TEST_F(FavouritesTest, CheckShowsCaptionsAsTheMenuDrawsThem) {
  const std::string Text = ToUtf8(
      FormatText(CheckSettings("C:\\Work\\R&D.txt\n&Memo\tC:\\Work\\notes.txt\nA&&B\tC:\\Work", u"",
                               LookupClock::now() + LookupDeadline),
                 u"s.txt", Language::English));
  EXPECT_THAT(
      Text, ::testing::HasSubstr("  R&D.txt #1 grayed\n  M\u0332emo #2 grayed\n  A&B #3 grayed\n"));
}

// Under Windows' UTF-8 option a file that is not UTF-8 is read in the user locale's code page,
// and the report names it.
TEST_F(FavouritesTest, CheckNamesTheLocaleCodePageItRead) {
  // Sets the code pages the check treats as active and locale. The bytes are not UTF-8, so they
  // are read in the locale's page and the note names it as CP932.
  platform::standin::SetCodePages(65001, 932);
  const std::string Text =
      ToUtf8(FormatLines(CheckSettings("\x83\x81\x83\x82\tC:\\Work\\notes.txt", u"",
                                       LookupClock::now() + LookupDeadline),
                         u"s.txt", Language::English));
  EXPECT_THAT(Text, ::testing::HasSubstr("  メモ #1 grayed\n"));
  EXPECT_THAT(Text, ::testing::HasSubstr("s.txt: note: the plug-in reads this file as CP932\n"));
}

// TAB is shown as an arrow. Other control characters, DEL and U+0085 become <U+XXXX> with four
// uppercase hex digits, and ordinary text passes unchanged.
TEST(CheckText, ControlCharactersAreShownNotWritten) {
  const std::pair<std::u16string_view, std::u16string_view> Cases[] = {
      {u"a\tb", u"a⇥b"},
      {std::u16string_view(u"\0\x1f\x7f\x85", 4), u"<U+0000><U+001F><U+007F><U+0085>"},
      {u"C:\\メモ ~", u"C:\\メモ ~"},
  };
  for (const auto& [Text, Shown] : Cases)
    EXPECT_EQ(Visible(Text), Shown) << ToUtf8(Text);
  // With TabArrow false the TAB is kept, so JSON can escape it itself.
  EXPECT_EQ(Visible(u"a\t\x01", /*TabArrow=*/false), u"a\t<U+0001>"); // JSON escapes the TAB itself
}

TEST(JsonString, EscapesWhatJsonRequires) {
  const std::pair<std::u16string_view, std::string_view> Cases[] = {
      {u"", "\"\""},
      {u"a\"b\\c", "\"a\\\"b\\\\c\""},
      {u"\t\r\n\x01\x1f", "\"\\t\\r\\n\\u0001\\u001f\""},
      {u"C:\\メモ\U0001F600", "\"C:\\\\メモ\U0001F600\""},
      {u"\xD800x\xDC00", "\"\\ud800x\\udc00\""},
      {u"/\x7f", "\"/\x7f\""},
  };
  for (const auto& [Text, Json] : Cases)
    EXPECT_EQ(ToUtf8(JsonString(Text)), Json) << ToUtf8(Text);
}

// Removed counts current lines absent from the version, and Added the version's lines absent from
// current. Line endings and encoding do not matter. Below the bound order counts: "a b c d"
// against "b a d c" keeps 2 lines in order, so 2 removed and 2 added.
TEST(CompareLines, CountsWhatARestoreRemovesAndAdds) {
  struct Case {
    std::string_view Current, Version;
    LineChanges Changes;
  };
  // 2100 lines each. Edited prefixes 'x' to the first and last, so matching regardless of order
  // still gives 2 removed and 2 added.
  std::string Many, Edited; // past the bound, where lines are matched whatever their order
  for (int I = 0; I < 2100; ++I) {
    Many += std::to_string(I) + "\n";
    Edited += (I == 0 || I == 2099 ? "x" : "") + std::to_string(I) + "\n";
  }
  const Case Cases[] = {
      {"a\r\nb\r\n", "a\r\nb\r\n", {0, 0}},
      {"a\r\nb\r\nc\r\n", "a\r\nc\r\n", {1, 0}},
      {"a\r\nx\r\nc\r\n", "a\r\ny\r\nz\r\nc\r\n", {1, 2}},
      {"a\nb\nc\nd", "b\na\nd\nc", {2, 2}},
      {"a\rb", "a\r\nb\r\n", {0, 0}},
      {"", "a\r\nb\r\n", {0, 2}},
      // The same lines in UTF-16 and in ANSI read alike.
      {std::string_view("\xFF\xFE"
                        "a\0\r\0\n\0",
                        8),
       "a\r\n",
       {0, 0}},
      {Many, Edited, {2, 2}},
  };
  for (const Case& C : Cases) {
    // Failure messages cut Current to 20 bytes, so the long case stays readable.
    const LineChanges Got = CompareLines(C.Current, C.Version);
    EXPECT_EQ(Got.Removed, C.Changes.Removed) << C.Current.substr(0, 20) << " / " << C.Version;
    EXPECT_EQ(Got.Added, C.Changes.Added) << C.Current.substr(0, 20) << " / " << C.Version;
  }
}
