/*
 * Tests the StringUnit helpers for affixes, quoting, cutting, joining, 1-based ranges and trailing
 * line breaks. Case folding in the affix and quoting helpers covers ASCII letters only, and an
 * empty affix or quote is never found, so removing or ensuring it changes nothing. The range
 * helpers are driven to INT32_MIN and INT32_MAX, where out-of-range input must give the text back
 * unchanged or empty. Joining is also compared exhaustively with a literal append-then-trim
 * version.
 */
#include "text/StringUnit.h"

#include "base/Unicode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace marigold;

namespace {

using Text = std::u16string;

// Readable failures for UTF-16 texts (control characters shown as escapes).
std::string Show(std::u16string_view S) {
  // Wraps the text in single quotes and spells CR, LF and tab as escapes; every other unit is
  // converted on its own.
  std::string Out = "'";
  for (char16_t C : S) {
    if (C == u'\r')
      Out += "\\r";
    else if (C == u'\n')
      Out += "\\n";
    else if (C == u'\t')
      Out += "\\t";
    else
      Out += ToUtf8(std::u16string_view(&C, 1));
  }
  return Out + "'";
}

using AffixFunction = std::function<Text(std::u16string_view, std::u16string_view, bool)>;

// All four affix functions share the signature (text, affix, IgnoreCase), so one table drives
// them, and Name labels a failing case.
struct AffixCase {
  const char* Name;
  AffixFunction Function;
  std::u16string_view S;
  std::u16string_view Affix;
  bool IgnoreCase;
  std::u16string_view Expected;
};

// Removing takes one copy only, so "..txt" keeps one dot. Ensuring adds the affix whenever the
// text lacks it under the chosen case rule, even when part of it is already there, so "b" with
// "ab" becomes "abb".
TEST(StringUnitAffixes, EnsureAndRemoveFollowTheMatchRules) {
  const AffixCase Cases[] = {
      {"RemovePrefix dot", RemovePrefix, u".txt", u".", false, u"txt"},
      {"RemovePrefix absent", RemovePrefix, u"txt", u".", false, u"txt"},
      {"RemovePrefix only one", RemovePrefix, u"..txt", u".", false, u".txt"},
      {"RemovePrefix longer than text", RemovePrefix, u"ab", u"abc", false, u"ab"},
      {"RemovePrefix empty prefix", RemovePrefix, u"abc", u"", false, u"abc"},
      {"RemovePrefix ASCII fold", RemovePrefix, u"ABCdef", u"abc", true, u"def"},
      {"RemovePrefix case-sensitive", RemovePrefix, u"ABCdef", u"abc", false, u"ABCdef"},
      {"RemovePrefix no full-width fold", RemovePrefix, u"Ａbc", u"ａ", true, u"Ａbc"},
      {"RemovePrefix fold only letters", RemovePrefix, u"@x", u"`", true, u"@x"},
      {"RemovePrefix fold only letters 2", RemovePrefix, u"[x", u"{", true, u"[x"},
      {"EnsurePrefix empty text", EnsurePrefix, u"", u"_", false, u"_"},
      {"EnsurePrefix absent", EnsurePrefix, u"bak", u"_", false, u"_bak"},
      {"EnsurePrefix empty prefix", EnsurePrefix, u"bak", u"", false, u"bak"},
      {"EnsurePrefix folded match keeps text", EnsurePrefix, u"Xyz", u"x", true, u"Xyz"},
      {"EnsurePrefix case-sensitive adds", EnsurePrefix, u"Xyz", u"x", false, u"xXyz"},
      {"EnsurePrefix longer than text", EnsurePrefix, u"b", u"ab", false, u"abb"},
      {"RemoveSuffix backslash", RemoveSuffix, u"a\\", u"\\", false, u"a"},
      {"RemoveSuffix longer than text", RemoveSuffix, u"a", u"abc", false, u"a"},
      {"RemoveSuffix whole text", RemoveSuffix, u"abc", u"abc", false, u""},
      {"RemoveSuffix empty suffix", RemoveSuffix, u"abc", u"", false, u"abc"},
      {"RemoveSuffix ASCII fold", RemoveSuffix, u"name.TXT", u".txt", true, u"name"},
      {"RemoveSuffix no full-width fold", RemoveSuffix, u"xＡ", u"ａ", true, u"xＡ"},
      {"RemoveSuffix only at the end", RemoveSuffix, u"ab ab ", u"ab", false, u"ab ab "},
      {"EnsureSuffix empty text", EnsureSuffix, u"", u";", false, u";"},
      {"EnsureSuffix folded match keeps text", EnsureSuffix, u"a.INI", u".ini", true, u"a.INI"},
      {"EnsureSuffix case-sensitive adds", EnsureSuffix, u"a.INI", u".ini", false, u"a.INI.ini"},
  };
  for (const AffixCase& Case : Cases)
    EXPECT_EQ(Case.Function(Case.S, Case.Affix, Case.IgnoreCase), Case.Expected) << Case.Name;
}

// An empty affix is false even against an empty text, and an affix longer than the text is false
// even when ignoring case.
TEST(StringUnitAffixes, TestsRejectEmptyAndLongerAffixes) {
  EXPECT_FALSE(HasPrefix(u"", u"", false));
  EXPECT_FALSE(HasPrefix(u"abc", u"", false));
  EXPECT_FALSE(HasPrefix(u"", u"a", false));
  EXPECT_FALSE(HasSuffix(u"", u"", false));
  EXPECT_FALSE(HasSuffix(u"abc", u"", false));
  EXPECT_FALSE(HasSuffix(u"a", u"abc", false));
  EXPECT_FALSE(HasSuffix(u"bc", u"abc", true));
  EXPECT_TRUE(HasSuffix(u"abc", u"abc", false));
  EXPECT_TRUE(HasSuffix(u"abc", u"C", true));
  EXPECT_FALSE(HasSuffix(u"abc", u"C", false));
  EXPECT_TRUE(HasPrefix(u"abc", u"ABC", true));
}

// A backslash is added only when missing and removed exactly once, so a doubled trailing backslash
// keeps one, and the empty text gains one.
TEST(StringUnitAffixes, BackslashIsAddedOrRemovedOnce) {
  EXPECT_EQ(AddTrailingBackslash(u""), u"\\");
  EXPECT_EQ(AddTrailingBackslash(u"C:"), u"C:\\");
  EXPECT_EQ(AddTrailingBackslash(u"C:\\"), u"C:\\");
  EXPECT_EQ(RemoveTrailingBackslash(u"C:\\a\\\\"), u"C:\\a\\");
  EXPECT_EQ(RemoveTrailingBackslash(u"\\"), u"");
  EXPECT_EQ(RemoveTrailingBackslash(u"C:\\a"), u"C:\\a");
  EXPECT_EQ(RemoveTrailingBackslash(u""), u"");
  // A full-width yen sign is not a backslash.
  EXPECT_EQ(RemoveTrailingBackslash(u"a\uFFE5"), u"a\uFFE5");
}

// Each end is checked and added separately, so a text with only a closing quote gains only the
// opening one. A text equal to the quote counts as having both ends and stays as it is, while "<"
// is too short for "<>" and gets both. Ignoring case, "Qx" already starts with "q", but the
// full-width pair stays apart.
TEST(StringUnitQuoting, EncloseWithEnsuresEachEndOnce) {
  struct Case {
    std::u16string_view S;
    std::u16string_view Quote;
    bool IgnoreCase;
    std::u16string_view Expected;
  };
  const Case Cases[] = {
      {u"", u"\"", false, u"\"\""},
      {u"abc", u"\"", false, u"\"abc\""},
      {u"\"abc", u"\"", false, u"\"abc\""},
      {u"abc\"", u"\"", false, u"\"abc\""},
      {u"\"abc\"", u"\"", false, u"\"abc\""},
      {u"\"", u"\"", false, u"\""},
      {u"\"\"", u"\"", false, u"\"\""},
      {u"a\"b", u"\"", false, u"\"a\"b\""},
      {u"x=\\\"1\\\"", u"\"", false, u"\"x=\\\"1\\\""},
      {u"C:\\a b\\c.txt", u"\"", false, u"\"C:\\a b\\c.txt\""},
      {u"abc", u"", false, u"abc"},
      {u"", u"", false, u""},
      {u"<", u"<>", false, u"<><<>"},
      {u"<>", u"<>", false, u"<>"},
      {u"Qx", u"q", true, u"Qxq"},
      {u"Qx", u"q", false, u"qQxq"},
      {u"ＱxＱ", u"ｑ", true, u"ｑＱxＱｑ"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(EncloseWith(C.S, C.Quote, C.IgnoreCase), C.Expected) << Show(C.S) << Show(C.Quote);
}

// Both functions cut at the first occurrence, which is case-sensitive; with the delimiter absent
// or empty, both return the whole text. "aaab" cut by "aa" matches at the first unit, so the part
// before is empty and the part after is "ab".
TEST(StringUnitCutting, ExtractBeforeAndAfterTheFirstDelimiter) {
  struct Case {
    std::u16string_view S;
    std::u16string_view Delimiter;
    std::u16string_view Before;
    std::u16string_view After;
  };
  const Case Cases[] = {
      {u"C:\\a.txt /l 12", u" /", u"C:\\a.txt", u"l 12"},
      {u"C:\\a.txt", u" /", u"C:\\a.txt", u"C:\\a.txt"},
      {u"C:\\a.txt", u"", u"C:\\a.txt", u"C:\\a.txt"},
      {u"", u" /", u"", u""},
      {u"", u"", u"", u""},
      {u" /x", u" /", u"", u"x"},
      {u"a /", u" /", u"a", u""},
      {u" /", u" /", u"", u""},
      {u"a /b /c", u" /", u"a", u"b /c"},
      {u"a/b", u" /", u"a/b", u"a/b"},
      {u"a /", u" / ", u"a /", u"a /"},
      {u"xAy", u"a", u"xAy", u"xAy"},
      {u"aaab", u"aa", u"", u"ab"},
      {u"ｘ／ｙ", u"／", u"ｘ", u"ｙ"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(ExtractBefore(C.S, C.Delimiter), C.Before) << Show(C.S) << Show(C.Delimiter);
    EXPECT_EQ(ExtractAfter(C.S, C.Delimiter), C.After) << Show(C.S) << Show(C.Delimiter);
  }
}

// The count covers leading units found anywhere in the set, whatever its order or repeats, and
// TrimLeadingChars must drop exactly that many units.
TEST(StringUnitCutting, LeadingCharsOfASet) {
  struct Case {
    std::u16string_view S;
    std::u16string_view Chars;
    std::int32_t Count;
  };
  const Case Cases[] = {
      {u"\t\tname", u"\t", 2},   {u"\t\t", u"\t", 2},
      {u"name\t", u"\t", 0},     {u"\t\tname", u"", 0},
      {u"", u"\t", 0},           {u"", u"", 0},
      {u" \t \tx\t", u"\t ", 4}, {u"\t \t", u"\t", 1},
      {u"aab", u"aaaa", 2},      {u"\u3000\u3000x", u"\u3000", 2},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(CountLeadingChars(C.S, C.Chars), C.Count) << Show(C.S) << Show(C.Chars);
    EXPECT_EQ(TrimLeadingChars(C.S, C.Chars), C.S.substr(static_cast<std::size_t>(C.Count)))
        << Show(C.S) << Show(C.Chars);
  }
}

// Without joSkipEmpty an empty value still gets its separators, so two empty values join to one
// space; with it, empty values are removed before joining.
TEST(StringUnitJoining, JoinsWithAndWithoutSkippingEmptyValues) {
  struct Case {
    std::u16string_view Separator;
    std::vector<Text> Values;
    TJoinOptions Options;
    std::u16string_view Expected;
  };
  const Case Cases[] = {
      {u" ", {u"a", u"", u"b"}, joSkipEmpty, u"a b"},
      {u" ", {u"a", u"", u"b"}, TJoinOptions{}, u"a  b"},
      {u" ", {u"a", u""}, TJoinOptions{}, u"a "},
      {u" ", {u"", u""}, TJoinOptions{}, u" "},
      {u" ", {u"", u""}, joSkipEmpty, u""},
      {u" ", {}, TJoinOptions{}, u""},
      {u" ", {}, joSkipEmpty, u""},
      {u"", {u"a", u"b", u"c"}, TJoinOptions{}, u"abc"},
      {u" ", {u"f.txt", u"sel", u"Line:3"}, joSkipEmpty, u"f.txt sel Line:3"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(JoinStrings(C.Separator, C.Values, C.Options), C.Expected)
        << Show(C.Separator) << " with " << C.Values.size() << " values";
  EXPECT_EQ(JoinStrings(u" ", {u"name", u"", u"Line:7"}, joSkipEmpty), u"name Line:7");
  EXPECT_EQ(JoinStrings(u"-", {}, TJoinOptions{}), u"");
}

// Every value appended with its separator, then one trailing separator removed.
Text JoinLiterally(std::u16string_view Separator, const std::vector<Text>& Values,
                   TJoinOptions Options) {
  // With an empty separator RemoveSuffix removes nothing, which matches joining with no separator.
  // When a value itself ends with the separator, only the copy appended after it is removed.
  Text Result;
  for (const Text& Value : Values)
    if (!((Options & joSkipEmpty) && Value.empty()))
      Result += Value + Text(Separator);
  return RemoveSuffix(Result, Separator, /*IgnoreCase=*/false);
}

TEST(StringUnitJoining, EqualsAppendThenRemoveOneSeparatorOnSmallInputs) {
  const Text Pieces[] = {u"", u"a", u" ", u"a ", u", "};
  const Text Separators[] = {u"", u" ", u", "};
  std::vector<std::vector<Text>> Arrays = {{}};
  // Each round extends only the arrays of length Size - 1, so every array of 0 to 3 pieces is
  // built exactly once: 1 + 5 + 25 + 125 = 156 arrays, each joined with 3 separators and 2 option
  // sets.
  for (int Size = 1; Size <= 3; ++Size) {
    std::vector<std::vector<Text>> Longer;
    for (const auto& Array : Arrays)
      if (static_cast<int>(Array.size()) == Size - 1)
        for (const Text& Piece : Pieces) {
          Longer.push_back(Array);
          Longer.back().push_back(Piece);
        }
    Arrays.insert(Arrays.end(), Longer.begin(), Longer.end());
  }
  for (const Text& Separator : Separators)
    for (const auto& Values : Arrays)
      for (TJoinOptions Options : {TJoinOptions{}, joSkipEmpty})
        ASSERT_EQ(JoinStrings(Separator, Values, Options),
                  JoinLiterally(Separator, Values, Options))
            << Show(Separator) << " with " << Values.size() << " values";
}

// RemoveRange removes Count units from the 1-based Index and clamps the count at the end of the
// text, so {2, INT32_MAX} leaves "a" without overflowing. An index outside 1..6, or a count of 0
// or less, leaves the text unchanged.
TEST(StringUnitRanges, RemoveRangeAtTheEdges) {
  struct Case {
    std::int32_t Index;
    std::int32_t Count;
    std::u16string_view Expected;
  };
  const std::u16string_view S = u"abcdef";
  const Case Cases[] = {
      {1, 1, u"bcdef"},
      {6, 1, u"abcde"},
      {3, 2, u"abef"},
      {3, 4, u"ab"},
      {3, 5, u"ab"},
      {1, 6, u""},
      {1, INT32_MAX, u""},
      {6, INT32_MAX, u"abcde"},
      {2, INT32_MAX, u"a"},
      {0, 2, u"abcdef"},
      {-1, 2, u"abcdef"},
      {7, 1, u"abcdef"},
      {INT32_MIN, INT32_MAX, u"abcdef"},
      {INT32_MAX, INT32_MAX, u"abcdef"},
      {2, 0, u"abcdef"},
      {2, -1, u"abcdef"},
      {2, INT32_MIN, u"abcdef"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(RemoveRange(S, C.Index, C.Count), C.Expected) << C.Index << ", " << C.Count;
  EXPECT_EQ(RemoveRange(u"", 1, 1), u"");
  EXPECT_EQ(RemoveRange(u"", 1, INT32_MAX), u"");
}

// CopyRange copies positions From through To inclusive. From below 1 is raised to 1 and To past
// the end is lowered to 6. When From then lies after To, as in {1, 0} or {7, INT32_MAX}, the
// result is empty.
TEST(StringUnitRanges, CopyRangeClampsToTheText) {
  struct Case {
    std::int32_t From;
    std::int32_t To;
    std::u16string_view Expected;
  };
  const std::u16string_view S = u"abcdef";
  const Case Cases[] = {
      {0, 3, u"abc"},
      {1, 3, u"abc"},
      {-5, 1, u"a"},
      {5, 4, u""},
      {3, 3, u"c"},
      {4, 6, u"def"},
      {4, 7, u"def"},
      {4, INT32_MAX, u"def"},
      {1, INT32_MAX, u"abcdef"},
      {6, INT32_MAX, u"f"},
      {7, INT32_MAX, u""},
      {7, 7, u""},
      {INT32_MIN, INT32_MAX, u"abcdef"},
      {INT32_MAX, INT32_MAX, u""},
      {1, 0, u""},
      {0, 0, u""},
      {-3, -1, u""},
      {INT32_MIN, INT32_MIN, u""},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(CopyRange(S, C.From, C.To), C.Expected) << C.From << ".." << C.To;
  EXPECT_EQ(CopyRange(u"", 1, INT32_MAX), u"");
  EXPECT_EQ(CopyRange(u"", 0, 0), u"");
}

// A count larger than the length is not clamped; DeleteLast leaves the text as it is, as it does
// for a negative count.
TEST(StringUnitRanges, DeleteLastOnlyWithinTheText) {
  struct Case {
    std::int32_t Count;
    std::u16string_view Expected;
  };
  const Case Cases[] = {
      {0, u"abc"}, {1, u"ab"},   {2, u"a"},           {3, u""},
      {4, u"abc"}, {-1, u"abc"}, {INT32_MAX, u"abc"}, {INT32_MIN, u"abc"},
  };
  for (const Case& C : Cases) {
    Text S = u"abc";
    DeleteLast(S, C.Count);
    EXPECT_EQ(S, C.Expected) << C.Count;
  }
  Text Empty;
  DeleteLast(Empty, 1);
  EXPECT_EQ(Empty, u"");
}

// Only the last break counts. CR LF is taken as one break when those are the final two units;
// otherwise the last CR or LF is taken alone, so "abc\n\r" loses only "\r". U+2028 is not a break.
// The kind, the copy and the in-place deletion must agree in every case.
TEST(StringUnitLineBreaks, OneTrailingBreakIsRecognisedAndRemoved) {
  struct Case {
    std::u16string_view S;
    TLineBreakKind Kind;
    std::u16string_view Without;
  };
  const Case Cases[] = {
      {u"abc\r\n", lbCRLF, u"abc"},
      {u"abc\r", lbCR, u"abc"},
      {u"abc\n", lbLF, u"abc"},
      {u"abc", lbNone, u"abc"},
      {u"abc\n\r", lbCR, u"abc\n"},
      {u"abc\r\n\r\n", lbCRLF, u"abc\r\n"},
      {u"abc\n\n", lbLF, u"abc\n"},
      {u"abc\r\r", lbCR, u"abc\r"},
      {u"\r\n", lbCRLF, u""},
      {u"\n", lbLF, u""},
      {u"\r", lbCR, u""},
      {u"", lbNone, u""},
      {u"a\r\nb", lbNone, u"a\r\nb"},
      {u"\n\r\n", lbCRLF, u"\n"},
      {u"abc\u2028", lbNone, u"abc\u2028"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(TrailingLineBreakKind(C.S), C.Kind) << Show(C.S);
    EXPECT_EQ(ExcludeTrailingLineBreak(C.S), C.Without) << Show(C.S);
    Text InPlace(C.S);
    DeleteTrailingLineBreak(InPlace);
    EXPECT_EQ(InPlace, C.Without) << Show(C.S);
  }
}

TEST(StringUnitLineBreaks, TextOfEachKindAndNothingOutsideTheEnumeration) {
  EXPECT_EQ(LineBreakText(lbCRLF), u"\r\n");
  EXPECT_EQ(LineBreakText(lbCR), u"\r");
  EXPECT_EQ(LineBreakText(lbLF), u"\n");
  EXPECT_EQ(LineBreakText(lbNone), u"");
  // Values outside the four named kinds give empty text.
  for (int Value : {4, 5, 127, 128, 255})
    EXPECT_EQ(LineBreakText(static_cast<TLineBreakKind>(Value)), u"") << Value;
  // These assertions fix both enumerations at one byte and pin their numeric values, so any change
  // to them stops this file from compiling.
  static_assert(sizeof(TLineBreakKind) == 1 && sizeof(TJoinOptions) == 1);
  static_assert(lbCRLF == 0 && lbCR == 1 && lbLF == 2 && lbNone == 3 && joSkipEmpty == 1);
}

} // namespace
