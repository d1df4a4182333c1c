/*
 * Checks the search routines on 1-based positions, where 0 means not found and a default
 * TSearchHit means no hit. Searches run inside a region given by a start and a count, and a match
 * must lie wholly inside that region. SearchStrings tries a list of patterns at each position,
 * forward or backward. MatchesAt and ReplaceStrings fold ASCII letters only, while CountSubString
 * also folds full-width letters.
 */
#include "text/PatternSet.h"
#include "text/StringSearchUnit.h"

#include "base/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace marigold;

namespace {

// Start is the 1-based first unit of the region and Count is its length. Expected is the 1-based
// match position, or 0 when nothing matches.
struct RegionCase {
  const char16_t* SubStr;
  const char16_t* S;
  std::int32_t Start, Count, Expected;
};

// A count of 0 or less, a start outside the text, an empty pattern or an empty text all give 0. A
// pattern that would run past the end of the region is not found, so "abc" in "abcd" needs a count
// of 3 from position 1.
TEST(FindSubString, RegionBoundsAndWholeRestCount) {
  const RegionCase Cases[] = {
      {u" /", u"abc /l 3", 1, WholeRest, 4},
      {u"a", u"abca", 0, WholeRest, 0}, // Start before the text
      {u"a", u"abca", 5, WholeRest, 0}, // Start behind the text
      {u"a", u"abca", 1, 0, 0},         // empty region
      {u"a", u"abca", 1, -5, 0},
      {u"a", u"abca", 2, WholeRest, 4}, // 2 + 2147483647 - 1 wraps: to the end
      {u"a", u"abca", 4, WholeRest, 4},
      {u"a", u"abca", 3, WholeRest - 1, 4}, // also wraps
      {u"a", u"abca", 2, 2, 0},             // region 2..3 holds no 'a'
      {u"abc", u"abcd", 1, 2, 0},           // would run past the region
      {u"abc", u"abcd", 1, 3, 1},
      {u"cd", u"abcd", 3, 1, 0},
      {u"", u"abc", 1, WholeRest, 0},
      {u"a", u"", 1, WholeRest, 0},
  };
  for (const RegionCase& C : Cases)
    EXPECT_EQ(FindSubString(C.SubStr, C.S, false, C.Start, C.Count), C.Expected)
        << ToUtf8(C.SubStr) << " in " << ToUtf8(C.S) << " from " << C.Start << " count " << C.Count;
}

// The In variants take the start and count before the case flag. The region 3..4 of "axbx" is
// "bx", so the hit is at 4.
TEST(FindSubString, RegionOfOneUnit) {
  EXPECT_TRUE(ContainsSubStringIn(u":", u"C:\\x", 2, 1, false));
  EXPECT_FALSE(ContainsSubStringIn(u":", u"Cx:", 2, 1, false));
  EXPECT_EQ(FindSubStringIn(u"x", u"axbx", 3, 2, false), 4);
  EXPECT_TRUE(ContainsSubString(u"B", u"abc", true));
  EXPECT_FALSE(ContainsSubString(u"B", u"abc", false));
}

// A pattern too long for the text left at a position ends the trying there. In "xc", the "abc"
// listed first therefore hides "c" at both positions. In "xcab", three units are left from
// position 2, so "abc" is tried and fails before "c" matches.
TEST(SearchStrings, LongerPatternEndsTheTryingAtAPosition) {
  const TSearchHit NotFound;
  EXPECT_EQ(SearchStrings({u"abc", u"c"}, u"xc", 1, WholeRest, false, sdForward), NotFound);
  EXPECT_EQ(SearchStrings({u"c", u"abc"}, u"xc", 1, WholeRest, false, sdForward),
            (TSearchHit{2, 0}));
  EXPECT_EQ(SearchStrings({u"abc", u"c"}, u"xc", 1, WholeRest, false, sdBackward), NotFound);
  // Still tried where the region leaves room for the long pattern.
  EXPECT_EQ(SearchStrings({u"abc", u"c"}, u"xcab", 1, WholeRest, false, sdForward),
            (TSearchHit{2, 1}));
}

// Going backward over "aba" (count 3), "ab" cannot start at 3 because it would end outside the
// region, so the hit is at 1, or "b" at 2 when "b" is listed. Going forward over "ba" from 2 finds
// nothing, even though the full text holds "ab" at 3.
TEST(SearchStrings, MatchMustLieInsideTheRegionBothWays) {
  EXPECT_EQ(SearchStrings({u"ab"}, u"abab", 1, 3, false, sdBackward), (TSearchHit{1, 0}));
  EXPECT_EQ(SearchStrings({u"ab"}, u"abab", 1, 4, false, sdBackward), (TSearchHit{3, 0}));
  EXPECT_EQ(SearchStrings({u"ab", u"b"}, u"abab", 1, 3, false, sdBackward), (TSearchHit{2, 1}));
  EXPECT_EQ(SearchStrings({u"ab", u"x"}, u"abab", 2, 2, false, sdForward), TSearchHit{});
}

// The earliest position wins over list order. At one position the first listed match wins, and an
// empty pattern is skipped. A backward search finds the latest position first.
TEST(SearchStrings, EarliestPositionThenListOrder) {
  EXPECT_EQ(SearchStrings({u"b", u"ab"}, u"ab", 1, WholeRest, false, sdForward),
            (TSearchHit{1, 1}));
  EXPECT_EQ(SearchStrings({u"a", u"ab"}, u"ab", 1, WholeRest, false, sdForward),
            (TSearchHit{1, 0}));
  EXPECT_EQ(SearchStrings({u"", u"b"}, u"ab", 1, WholeRest, false, sdForward), (TSearchHit{2, 1}));
  EXPECT_EQ(SearchStrings({u"a", u"b"}, u"ab", 1, WholeRest, false, sdBackward),
            (TSearchHit{2, 1}));
  // Patterns whose first units share an index slot must still be told apart.
  EXPECT_EQ(SearchStrings({u"\u0441x", u"Ax"}, u"AxBx", 1, WholeRest, false, sdForward),
            (TSearchHit{1, 1}));
}

TEST(SearchStrings, NothingForEmptyPatternsOrUnknownDirection) {
  EXPECT_EQ(SearchStrings({}, u"abc", 1, WholeRest, false, sdForward), TSearchHit{});
  EXPECT_EQ(SearchStrings({u"", u""}, u"abc", 1, WholeRest, false, sdForward), TSearchHit{});
  EXPECT_EQ(SearchStrings({u"a"}, u"abc", 1, WholeRest, false, static_cast<TSearchDirection>(2)),
            TSearchHit{});
  EXPECT_EQ(
      SearchStrings({u"a", u"b"}, u"abc", 1, WholeRest, false, static_cast<TSearchDirection>(255)),
      TSearchHit{});
}

// Ignoring case, "abZq" gives "z" at 3 before "Q" can match the "q" at 4.
TEST(AsciiFold, OnlyAsciiLettersFold) {
  EXPECT_TRUE(MatchesAt(u"abc", u"xABC", 2, true));
  EXPECT_FALSE(MatchesAt(u"abc", u"xABC", 2, false));
  EXPECT_FALSE(MatchesAt(u"ａ", u"Ａ", 1, true)); // full-width letters stay apart
  EXPECT_FALSE(MatchesAt(u"@", u"`", 1, true));   // 0x40 and 0x60 differ only in bit 5
  EXPECT_FALSE(MatchesAt(u"[", u"{", 1, true));
  EXPECT_FALSE(MatchesAt(u"\u00e4", u"\u00c4", 1, true));
  EXPECT_EQ(SearchStrings({u"Q", u"z"}, u"abZq", 1, WholeRest, true, sdForward),
            (TSearchHit{3, 1}));
  EXPECT_EQ(FindSubString(u"Q", u"abZq", true), 4);
}

TEST(MatchesAt, IndexRange) {
  EXPECT_TRUE(MatchesAt(u"cd", u"abcd", 3, false));
  EXPECT_FALSE(MatchesAt(u"cd", u"abcd", 4, false));
  EXPECT_FALSE(MatchesAt(u"ab", u"abcd", 0, false));
  EXPECT_FALSE(MatchesAt(u"abcde", u"abcd", 1, false));
  EXPECT_FALSE(MatchesAt(u"", u"abcd", 1, false));
}

// The arguments are the two texts, a 1-based start in each and a count. A count of 0 or less is
// true even at positions past both ends. A positive count must fit both texts, and WholeRest is
// not clamped.
TEST(SameRange, CountAndPositions) {
  EXPECT_TRUE(SameRange(u"abc", u"xbc", 2, 2, 2, false));
  EXPECT_TRUE(SameRange(u"", u"", 5, 9, 0, false));
  EXPECT_TRUE(SameRange(u"a", u"b", 1, 1, -1, false));
  EXPECT_FALSE(SameRange(u"abc", u"abc", 2, 2, 3, false)); // runs past the end
  EXPECT_FALSE(SameRange(u"abc", u"abc", 0, 0, 1, false));
  EXPECT_FALSE(SameRange(u"abc", u"abc", 1, 1, WholeRest, false));
  EXPECT_TRUE(SameRange(u"aBc", u"AbC", 1, 1, 3, true));
}

// An overlapping count starts a new match at each unit, finding "aa" at 1, 2 and 3 in "aaaa". A
// non-overlapping count resumes after a match, so "aaaaa" holds two.
TEST(CountSubString, OverlapAndLetterFold) {
  const struct {
    std::u16string_view SubStr, S;
    bool NonOverlapping, IgnoreCase;
    int32_t Expected;
  } Cases[] = {
      {u"aa", u"aaaa", false, false, 3}, {u"aa", u"aaaa", true, false, 2},
      {u"aa", u"aaaaa", true, false, 2}, {u"abc", u"ab", false, false, 0},
      {u"", u"ab", false, false, 0},     {u"ａ", u"Ａ", false, false, 0},
      {u"ａ", u"Ａ", false, true, 1}, // this fold knows full-width letters
      {u"Ab", u"aBxab", false, true, 2}, {u"@", u"`", false, true, 0},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(CountSubString(C.SubStr, C.S, C.NonOverlapping, C.IgnoreCase), C.Expected)
        << ToUtf8(C.SubStr) << " in " << ToUtf8(C.S);
}

// "\r\n" is listed before "\r" and "\n", so each CR LF becomes one space and only a lone CR or LF
// is dropped.
TEST(ReplaceStrings, FlattensLineBreaksWithCrLfAsOneUnit) {
  EXPECT_EQ(ReplaceStrings(u"a\tb\r\nc\rd\ne", {u"\t", u"\r\n", u"\r", u"\n"},
                           {u" ", u" ", u"", u""}, /*IgnoreCase=*/false, /*ReplaceAll=*/true),
            u"a b cde");
  EXPECT_EQ(ReplaceStrings(u"\r\n\r\r\n\n", {u"\t", u"\r\n", u"\r", u"\n"}, {u" ", u" ", u"", u""},
                           /*IgnoreCase=*/false, /*ReplaceAll=*/true),
            u"  ");
}

// Inserted text is not searched again, so each quote is escaped exactly once.
TEST(ReplaceStrings, EscapesQuotes) {
  EXPECT_EQ(
      ReplaceStrings(u"say \"hi\"", {u"\""}, {u"\\\""}, /*IgnoreCase=*/false, /*ReplaceAll=*/true),
      u"say \\\"hi\\\"");
  EXPECT_EQ(ReplaceStrings(u"plain", {u"\""}, {u"\\\""}, /*IgnoreCase=*/false, /*ReplaceAll=*/true),
            u"plain");
}

struct ReplaceCase {
  const char16_t* S;
  std::vector<std::u16string> Search, Replace;
  bool IgnoreCase, ReplaceAll;
  const char16_t* Expected;
};

TEST(ReplaceStrings, ListRules) {
  const ReplaceCase Cases[] = {
      {u"abc", {u"a", u"ab"}, {u"1", u"2"}, false, true, u"1bc"}, // first listed wins
      {u"abc", {u"ab", u"a"}, {u"2", u"1"}, false, true, u"2c"},
      {u"ab", {u"a", u"b"}, {u"b", u"c"}, false, true, u"bc"}, // no re-replacement
      {u"aa", {u"a"}, {u"aa"}, false, true, u"aaaa"},
      {u"abc", {u"ab", u"bc"}, {u"X", u"Y"}, false, true, u"Xc"}, // consumed text
      {u"a-b-c", {u"-"}, {u"+"}, false, false, u"a+b-c"},         // leftmost only
      {u"abc", {u"", u"b"}, {u"X", u"Y"}, false, true, u"aYc"},   // empty never matches
      {u"abc", {u"b"}, {u""}, false, true, u"ac"},
      {u"abc", {u"b"}, {u"x", u"y"}, false, true, u"abc"}, // unequal lists
      {u"abc", {}, {}, false, true, u"abc"},
      {u"", {u"a"}, {u"b"}, false, true, u""},
      {u"aXbxc", {u"x"}, {u"<yy>"}, true, true, u"a<yy>b<yy>c"}, // grows under the fold
      {u"AbAB", {u"ab"}, {u"[long]"}, true, true, u"[long][long]"},
      {u"ａＡ", {u"ａ"}, {u"x"}, true, true, u"xＡ"}, // ASCII fold only
      {u"xyz", {u"yz", u"z"}, {u"12345", u"6"}, false, false, u"x12345"},
  };
  for (const ReplaceCase& C : Cases)
    EXPECT_EQ(ReplaceStrings(C.S, C.Search, C.Replace, C.IgnoreCase, C.ReplaceAll), C.Expected)
        << ToUtf8(C.S);
}

// The PatternSet is built once without case folding, so ReplaceStringsInPlace must equal
// ReplaceStrings with IgnoreCase false. In the last case each CR LF becomes "\r", and that "\r" is
// not replaced again by "".
TEST(ReplaceStrings, PreparedPatternsGiveTheSameResult) {
  const std::vector<std::u16string> Search = {u"\r\n", u"\r", u"\n"};
  const PatternSet Prepared(Search, false);
  struct Case {
    std::u16string S;
    std::vector<std::u16string> Replace;
    bool ReplaceAll;
  } const Cases[] = {
      {u"a\r\nb\rc\n", {u"<>", u"<", u">"}, true}, // grows: a new buffer
      {u"a\r\nb\rc\n", {u"<>", u"<", u">"}, false},
      {u"a\r\nb\rc\n", {u"+", u"", u"-"}, true}, // in place
      {u"a\r\nb\rc\n", {u"+", u"", u"-"}, false},
      {u"\r\n\r\n", {u"\r", u"", u""}, true},
  };
  for (const Case& C : Cases) {
    std::u16string S = C.S;
    ReplaceStringsInPlace(S, Prepared, C.Replace, C.ReplaceAll);
    EXPECT_EQ(S, ReplaceStrings(C.S, Search, C.Replace, false, C.ReplaceAll));
  }
}

// IsBetween tests its middle argument against the first as the lower bound and the third as the
// upper bound, both inclusive.
TEST(MathUnit, RangeAndClamp) {
  EXPECT_TRUE(IsBetween(1, 1, 1));
  EXPECT_FALSE(IsBetween(1, 0, 5));
  EXPECT_FALSE(IsBetween(5, 5, 1));
  EXPECT_TRUE(IsBetween(-2147483647 - 1, 0, 2147483647));
  EXPECT_EQ(NonNegative(-3), 0);
  EXPECT_EQ(NonNegative(0), 0);
  EXPECT_EQ(NonNegative(7), 7);
}

} // namespace
