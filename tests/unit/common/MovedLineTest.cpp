// A line favourite's line after edits of its file, as a table of edits.

#include "lib/MovedLine.h"

#include <gtest/gtest.h>

using namespace marigold;

namespace {

// Appends Break after every line, the last included, so the text ends with a line break. No lines
// give "".
std::string Joined(std::initializer_list<std::string_view> Lines, std::string_view Break = "\n") {
  std::string Out;
  for (const std::string_view Line : Lines)
    (Out += Line) += Break;
  return Out;
}

TEST(FindMovedLine, FollowsTheLineThroughEdits) {
  const std::string Before = Joined(
      {"int f() {", "  a();", "}", "", "int g() {", "  b();", "}", "", "int h() {", "  b();", "}"});
  struct Case {
    const char* Edit;
    int64_t Registered;
    std::string After;
    int64_t Opens;
  };
  const Case Cases[] = {
      {"unchanged", 6, Before, 6},
      {"three lines inserted above", 6,
       Joined({"// x", "// y", "// z", "int f() {", "  a();", "}", "", "int g() {", "  b();", "}",
               "", "int h() {", "  b();", "}"}),
       9},
      {"two lines deleted above", 6,
       Joined({"}", "", "int g() {", "  b();", "}", "", "int h() {", "  b();", "}"}), 4},
      {"the line itself deleted: as written", 2,
       Joined({"int f() {", "}", "", "int g() {", "  b();", "}"}), 2},
      // Line 6 still holds "  b();", but that is h's; the context tells g's.
      {"another copy moved onto the line", 6,
       Joined({"int g() {", "  b();", "}", "", "int h() {", "  b();", "}"}), 2},
      {"a line below the end, text gone", 40, Before, 40},
      {"CRLF after the edit", 6,
       Joined({"// x", "int f() {", "  a();", "}", "", "int g() {", "  b();", "}"}, "\r\n"), 7},
      {"context edited too: the nearest copy", 6,
       Joined({"int g2() {", "  b();", "}", "// z", "", "int h2() {", "  b();", "}"}), 7},
      {"two copies, same context: the nearer", 6,
       Joined({"x", "  b();", "x", "x", "x", "x", "x", "  b();", "x"}), 8},
      {"an empty file", 3, "", 3},
  };
  for (const Case& C : Cases) {
    const auto Record = LineContextAt(Before, C.Registered, u"C:\\src\\a.cpp /l 6");
    const LineContext Written =
        Record ? *Record
               : LineContext{
                     .Key = {}, .Line = C.Registered, .Before = {}, .Text = "gone", .After = {}};
    EXPECT_EQ(FindMovedLine(C.After, Written), C.Opens) << C.Edit;
  }
}

// The file mixes CRLF and LF breaks, and each kept line comes back without its break. Only two
// lines are kept on each side; at the file's edges there are fewer.
TEST(LineContextAt, KeepsTwoLinesEachSideWhereThereAreAny) {
  const std::string File = "one\r\ntwo\nthree\nfour\n";
  struct Case {
    int64_t Line;
    std::vector<std::string> Before;
    std::string Text;
    std::vector<std::string> After;
  };
  const Case Cases[] = {
      {1, {}, "one", {"two", "three"}},
      {3, {"one", "two"}, "three", {"four"}},
      {4, {"two", "three"}, "four", {}},
  };
  for (const Case& C : Cases) {
    const auto Context = LineContextAt(File, C.Line, u"k");
    ASSERT_TRUE(Context) << C.Line;
    EXPECT_EQ(Context->Before, C.Before) << C.Line;
    EXPECT_EQ(Context->Text, C.Text) << C.Line;
    EXPECT_EQ(Context->After, C.After) << C.Line;
  }
  EXPECT_FALSE(LineContextAt(File, 5, u"k"));
  EXPECT_FALSE(LineContextAt(File, 0, u"k"));
}

} // namespace
