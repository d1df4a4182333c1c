// Finding by typed characters: the folding and the ranking as a table.

#include "lib/TextFinder.h"

#include <gmock/gmock.h>

using namespace marigold;
using ::testing::ElementsAreArray;

namespace {

TEST(FoldForSearch, CaseWidthAndKanaFoldAlike) {
  struct Case {
    std::u16string_view In, Folded;
  };
  for (const Case& C : std::initializer_list<Case>{
           {u"ｹﾞｯﾎﾟｳ", u"げっぽう"},
           {u"ゲッポウ", u"げっぽう"},
           {u"げっぽう", u"げっぽう"},
           {u"ＲｅＰｏｒｔ　２０２６", u"report 2026"},
           {u"Report_(v2).TXT", u"report_(v2).txt"},
           {u"月報ー", u"月報ー"},
       })
    EXPECT_EQ(FoldForSearch(C.In), C.Folded) << std::string(C.In.begin(), C.In.end());
}

// Captions, their submenu paths and target file names, in file order.
const std::vector<TFinderItem> Items = {
    /*0*/ {u"月報.xlsx", u"仕事 ▸ 報告書 ▸ ", u"月報.xlsx"},
    /*1*/ {u"Weekly Report", u"仕事 ▸ ", u"weekly.docx"},
    /*2*/ {u"メモ", u"", u"notes.txt"},
    /*3*/ {u"Report archive", u"", u"old.zip"},
    /*4*/ {u"ｹﾞｯﾎﾟｳ集計", u"", u"sum.xls"},
    /*5*/ {u"reportage", u"Reading ▸ ", u"reportage.pdf"},
    /*6*/ {u"Notes", u"", u"memo.txt"},
};

struct RankCase {
  std::u16string_view Query;
  std::vector<size_t> Found; // best first
};

TEST(TextFinder, RanksCaptionStartWordStartFileNameThenSubstringInFileOrder) {
  const TTextFinder Finder(Items);
  for (const RankCase& C : std::initializer_list<RankCase>{
           {u"", {0, 1, 2, 3, 4, 5, 6}},
           // caption starts (3, 5), then a word of the caption (1)
           {u"rep", {3, 5, 1}},
           {u"REP", {3, 5, 1}},
           {u"ｒｅｐ", {3, 5, 1}},
           // inside words only: the file name outranks the caption's substring
           {u"port", {5, 1, 3}},
           // kana in three forms, and the word after the kana
           {u"げっぽう", {4}},
           {u"ゲッポウ", {4}},
           {u"ｹﾞｯﾎﾟｳ", {4}},
           {u"集計", {4}},
           // a submenu's word, then a file name that holds it
           {u"報告", {0}},
           {u"notes", {6, 2}},
           {u"memo", {6}},
           {u"めも", {2}},
           // every word must match; the worst decides
           {u"仕事 月", {0}},
           {u"rea rep", {5, 3}}, // 3 by the initials r-e-a
           // word starts in order, when nothing holds the query as it is
           {u"wr", {1}},
           {u"rar", {3}},
           {u"仕n", {}},
           {u"xyz", {}},
       }) {
    EXPECT_THAT(Finder.Find(C.Query), ElementsAreArray(C.Found))
        << "query of " << C.Query.size() << " units, first "
        << int(C.Query.empty() ? 0 : C.Query[0]);
  }
}

TEST(TextFinder, RankOfEachKind) {
  const TTextFinder Finder(Items);
  struct Case {
    size_t Item;
    std::u16string_view Query;
    MatchRank Rank;
  };
  for (const Case& C : std::initializer_list<Case>{
           {3, u"report", MatchRank::CaptionStart},
           {1, u"report", MatchRank::WordStart},
           {0, u"仕事", MatchRank::WordStart},
           {2, u"txt", MatchRank::FileName},
           {1, u"eport", MatchRank::Substring},
           {0, u"仕報月", MatchRank::Initials},
           {2, u"report", MatchRank::None},
       })
    EXPECT_EQ(Finder.Rank(C.Item, C.Query), C.Rank) << C.Item;
}

} // namespace
