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

inline constexpr size_t NoFinderContext = static_cast<size_t>(-1);
// A context that many items share, stored once: its text follows its parent's.
struct TFinderContext {
  size_t Parent = NoFinderContext; // an earlier context
  std::u16string Text;             // 「報告書 ▸ 」 under 「仕事 ▸ 」
};

struct TFinderItem {
  std::u16string Caption;  // what the entry is called
  std::u16string Context;  // where it lies (a submenu path), after its shared context; may be empty
  std::u16string FileName; // the file name of what it opens; may be empty
  size_t Within = NoFinderContext; // the shared context in front of Context
};

// Items folded once, then asked for any number of queries. A shared context is kept once, so the
// memory is linear in the text given, however deep the contexts nest.
class TTextFinder {
public:
  explicit TTextFinder(const std::vector<TFinderItem>& Items,
                       const std::vector<TFinderContext>& Contexts = {});

  // The indices of the items that match Query, best rank first, ties in item order. Blanks split
  // Query into words that must all match; an item ranks by its worst word. An empty Query
  // matches every item.
  [[nodiscard]] std::vector<size_t> Find(std::u16string_view Query) const;
  // How item Index matches Query.
  [[nodiscard]] MatchRank Rank(size_t Index, std::u16string_view Query) const;
  [[nodiscard]] size_t Count() const { return FItems.size(); }
  // The characters kept for matching.
  [[nodiscard]] size_t StoredChars() const;

private:
  struct Folded {
    std::u16string Caption, Context, FileName;
    size_t Within = NoFinderContext;
  };
  // The whole folded context of Index, built in Buffer; Shown names the context it holds, so
  // that items in a row under one context build it once.
  void SharedContext(size_t Index, size_t& Shown, std::u16string& Buffer) const;
  [[nodiscard]] static std::vector<std::u16string> Words(std::u16string_view Query);
  [[nodiscard]] MatchRank RankFolded(const Folded& Item, std::u16string_view Shared,
                                     const std::vector<std::u16string>& Words,
                                     std::u16string& Whole) const;
  std::vector<Folded> FItems;
  std::vector<TFinderContext> FContexts; // folded
};

} // namespace marigold
