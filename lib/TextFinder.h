#pragma once

// Finding entries by a few typed characters: text folded so that case, full-width/half-width
// and hiragana/katakana do not matter, and matches ranked by where they fall.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marigold {

// S as matching sees it: letters, digits and symbols narrow, katakana (full- or half-width) as
// hiragana, letters lower case, through ConvertChars. FoldForSearch(u"ｹﾞｯﾎﾟｳ ＡＢＣ") == u"げっぽう
// abc"
[[nodiscard]] std::u16string FoldForSearch(std::u16string_view S);

// Where a query matched, best first.
enum class MatchRank : uint8_t {
  CaptionStart, // the caption starts with it
  WordStart,    // a word of the caption or of its context starts with it
  FileName,     // the target's file name holds it
  Substring,    // the caption or its context holds it
  Initials,     // its characters run along word starts of the context and caption, in order:
                // "wr" for "Weekly Report", "月a" for "月報 A社"
  None,
};

struct TFinderItem {
  std::u16string Caption;  // what the entry is called
  std::u16string Context;  // where it lies (a submenu path); may be empty
  std::u16string FileName; // the file name of what it opens; may be empty
};

// Items folded once, then asked for any number of queries.
class TTextFinder {
public:
  explicit TTextFinder(const std::vector<TFinderItem>& Items);

  // The indices of the items that match Query, best rank first, ties in item order. Blanks split
  // Query into words that must all match; an item ranks by its worst word. An empty Query
  // matches every item.
  [[nodiscard]] std::vector<size_t> Find(std::u16string_view Query) const;
  // How item Index matches Query.
  [[nodiscard]] MatchRank Rank(size_t Index, std::u16string_view Query) const;
  [[nodiscard]] size_t Count() const { return FItems.size(); }

private:
  struct Folded {
    std::u16string Caption, Context, FileName;
    std::u16string Whole; // Context then Caption
  };
  [[nodiscard]] static std::vector<std::u16string> Words(std::u16string_view Query);
  [[nodiscard]] MatchRank RankFolded(const Folded& Item,
                                     const std::vector<std::u16string>& Words) const;
  std::vector<Folded> FItems;
};

} // namespace marigold
