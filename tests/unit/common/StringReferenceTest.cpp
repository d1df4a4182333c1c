// The fast text utilities against the literal reference implementations on random inputs.
#include "base/Unicode.h"
#include "reference/ConvertReference.h"
#include "reference/SearchReference.h"
#include "text/StringConvertUnit.h"
#include "text/StringSearchUnit.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace marigold;

namespace {

// Few distinct units, so that matches are frequent: both folds' letters and their bit-5
// neighbours, line breaks, kana of every width and a unit that shares an index slot with 'A'.
constexpr std::u16string_view Alphabet = u"aAbBzZ@`[{\t\r\n ｶｷﾞﾟｰガキが゜ａＡ\u0441漢";

// Each test seeds its own engine with a fixed number, so a failing input comes back the same on
// every run.
class RandomText {
public:
  explicit RandomText(unsigned Seed) : FEngine(Seed) {}

  // Uniform from 0 to N - 1; every caller passes an N of at least 1.
  int Below(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FEngine); }

  // The length is drawn from 0 to MaxLength, so empty texts are included, and each unit is taken
  // from Alphabet.
  std::u16string Text(int MaxLength) {
    std::u16string S(static_cast<std::size_t>(Below(MaxLength + 1)), u' ');
    for (char16_t& C : S)
      C = Alphabet[static_cast<std::size_t>(Below(static_cast<int>(Alphabet.size())))];
    return S;
  }

  // Mostly pieces of S, so that searches find something.
  std::vector<std::u16string> Patterns(const std::u16string& S, int MaxCount) {
    std::vector<std::u16string> List(static_cast<std::size_t>(Below(MaxCount + 1)));
    // When S is not empty, two patterns in three are pieces of S of 0 to 3 units from a random
    // start; substr shortens them at the end of S. The other patterns, and every pattern for an
    // empty S, are random texts of up to 3 units.
    for (std::u16string& P : List)
      if (!S.empty() && Below(3) != 0)
        P = S.substr(static_cast<std::size_t>(Below(static_cast<int>(S.size()))),
                     static_cast<std::size_t>(Below(4)));
      else
        P = Text(3);
    return List;
  }

  std::int32_t Position(const std::u16string& S) {
    // -2147483647 - 1 spells INT32_MIN because 2147483648 does not fit an int literal. One draw in
    // five takes one of these edge values.
    static constexpr std::int32_t Specials[] = {WholeRest, WholeRest - 1, -2147483647 - 1, -1, 0};
    if (Below(5) == 0)
      return Specials[Below(5)];
    // Otherwise the value is uniform from -1 to size + 1, for example -1 to 5 for a four-unit S,
    // so positions just outside the text are tried.
    return Below(static_cast<int>(S.size()) + 3) - 1;
  }

private:
  std::mt19937 FEngine;
};

TEST(AgainstReference, SearchStrings) {
  RandomText Random(1);
  for (int Round = 0; Round < 4000; ++Round) {
    const std::u16string S = Random.Text(24);
    const auto Patterns = Random.Patterns(S, 5);
    // Start and Count both come from Position, so counts can be negative, zero or WholeRest.
    // Below(3) also draws direction 2, which has no name.
    const std::int32_t Start = Random.Position(S), Count = Random.Position(S);
    const bool IgnoreCase = Random.Below(2) == 1;
    const auto Direction = static_cast<TSearchDirection>(Random.Below(3));
    ASSERT_EQ(SearchStrings(Patterns, S, Start, Count, IgnoreCase, Direction),
              reference::SearchStrings(Patterns, S, Start, Count, IgnoreCase, Direction))
        << ToUtf8(S) << " from " << Start << " count " << Count << " patterns " << Patterns.size();
  }
}

TEST(AgainstReference, MatchingAndCounting) {
  RandomText Random(2);
  for (int Round = 0; Round < 4000; ++Round) {
    const std::u16string S = Random.Text(16);
    // The Patterns call only serves as a coin flip. Sub is empty when that call returns no
    // pattern; otherwise it is a random text of up to two units.
    const std::u16string Sub = Random.Patterns(S, 1).empty() ? u"" : Random.Text(2);
    const bool Flag = Random.Below(2) == 1, IgnoreCase = Random.Below(2) == 1;
    // Count runs from -1 to 4.
    const std::int32_t Index = Random.Position(S), Count = Random.Below(6) - 1;
    ASSERT_EQ(MatchesAt(Sub, S, Index, IgnoreCase),
              reference::MatchesAt(Sub, S, Index, IgnoreCase));
    // Compares Sub from its first unit with S from Index.
    ASSERT_EQ(SameRange(Sub, S, 1, Index, Count, IgnoreCase),
              reference::SameRange(Sub, S, 1, Index, Count, IgnoreCase));
    ASSERT_EQ(CountSubString(Sub, S, Flag, IgnoreCase),
              reference::CountSubString(Sub, S, Flag, IgnoreCase))
        << ToUtf8(Sub) << " in " << ToUtf8(S);
  }
}

TEST(AgainstReference, ReplaceStrings) {
  RandomText Random(3);
  for (int Round = 0; Round < 4000; ++Round) {
    const std::u16string S = Random.Text(24);
    const auto Search = Random.Patterns(S, 5);
    // A MaxCount of 0 gives an empty list. The list is then sized to match Search, or one longer
    // in one round of ten so unequal lists are compared too.
    auto Replace = Random.Patterns(S, 0);
    Replace.resize(Search.size() + (Random.Below(10) == 0 ? 1 : 0));
    for (std::u16string& R : Replace)
      R = Random.Text(5);
    const bool IgnoreCase = Random.Below(2) == 1, ReplaceAll = Random.Below(4) != 0;
    ASSERT_EQ(ReplaceStrings(S, Search, Replace, IgnoreCase, ReplaceAll),
              reference::ReplaceStrings(S, Search, Replace, IgnoreCase, ReplaceAll))
        << ToUtf8(S);
  }
}

TEST(AgainstReference, CharacterClassesAndConversions) {
  RandomText Random(4);
  for (int Round = 0; Round < 3000; ++Round) {
    const std::u16string S = Random.Text(24), Set = Random.Text(4);
    ASSERT_EQ(ClassifyChars(S, Set), reference::ClassifyChars(S, Set));
    std::u16string From = Random.Text(6), To = Random.Text(6), Fast = S, Slow = S;
    // In three rounds of four, To is padded with 'a' or cut to the length of From; in the other
    // rounds the lengths usually differ.
    if (Random.Below(4) != 0)
      To.resize(From.size(), u'a');
    ReplaceChars(Fast, From, To);
    reference::ReplaceChars(Slow, From, To);
    ASSERT_EQ(Fast, Slow) << ToUtf8(S) << " from " << ToUtf8(From) << " to " << ToUtf8(To);
    const auto Conversion = static_cast<TCharConversion>(Random.Below(13));
    Fast = S;
    Slow = S;
    ConvertChars(Fast, Conversion);
    reference::ConvertChars(Slow, Conversion);
    ASSERT_EQ(Fast, Slow) << ToUtf8(S) << " by " << int{Conversion};
  }
}

} // namespace
