/*
 * Matches typed queries against menu entries. The constructor folds every caption, context, file
 * name and shared context once. Find folds and splits the query, then for each item rebuilds its
 * shared-context chain into a reused buffer, appends the item's own context and caption, and ranks
 * each query word, keeping the worst rank. Matching items are gathered into one bucket per rank,
 * so the result runs best rank first with ties in item order.
 */
#include "lib/TextFinder.h"

#include "text/StringConvertUnit.h"

#include <algorithm>

namespace marigold {

namespace {

enum class CharClass : uint8_t { Separator, Latin, Kana, Other };

// Digits count as Latin along with letters. ASCII punctuation, CJK symbols, code units from U+FF00
// up, the middle dot and the menu arrow are separators. Hiragana, katakana and the long mark are
// Kana. Everything else is Other.
CharClass ClassOf(char16_t C) {
  if ((C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9'))
    return CharClass::Latin;
  if (C < 0x80 || (C >= 0x3000 && C <= 0x303F) || C == u'・' || C == u'▸' || C >= 0xFF00)
    return CharClass::Separator;
  if ((C >= 0x3041 && C <= 0x30FF) || C == u'ー')
    return CharClass::Kana;
  return CharClass::Other;
}

// A word starts after a separator and where the script changes, except for the kana that
// follow a kanji stem in one word (月報の).
bool IsWordStart(std::u16string_view Text, size_t At) {
  if (At == 0)
    return true;
  const CharClass Before = ClassOf(Text[At - 1]);
  const CharClass Here = ClassOf(Text[At]);
  if (Before == CharClass::Separator)
    return true;
  // In 月報の, the の continues the word because Other is followed by Kana. In 報告A, the A starts a
  // word because the class changes. In abc1, nothing after the a starts one, since digits are
  // Latin too.
  return Before != Here && !(Before == CharClass::Other && Here == CharClass::Kana);
}

bool HasWordStart(std::u16string_view Text, std::u16string_view Word) {
  // Every occurrence is tried, since the first may sit mid-word and a later one at a word start.
  // Searching from At + 1 also finds overlapping occurrences.
  for (size_t At = Text.find(Word); At != std::u16string_view::npos; At = Text.find(Word, At + 1))
    if (IsWordStart(Text, At))
      return true;
  return false;
}

// Word's characters in order in Text, each one either right after the one before it or at a
// word start; the first at a word start. Greedy: a character that continues the run is taken.
bool RunsAlongWordStarts(std::u16string_view Text, std::u16string_view Word) {
  size_t At = 0;
  bool First = true;
  for (const char16_t C : Word) {
    // After the first character, a character that directly follows the previous match is taken
    // without needing a word start. For example, wee runs along weekly.
    if (!First && At < Text.size() && Text[At] == C) {
      ++At;
      continue;
    }
    // Example: wr against weekly report takes w at 0, skips the e, and finds r after the space,
    // where a word starts.
    while (At < Text.size() && !(Text[At] == C && IsWordStart(Text, At)))
      ++At;
    if (At == Text.size())
      return false;
    ++At;
    First = false;
  }
  return true;
}

MatchRank RankWord(std::u16string_view Caption, std::u16string_view Context,
                   std::u16string_view FileName, std::u16string_view Whole,
                   std::u16string_view Word) {
  // The tests run from best rank to worst and the first that holds returns. A word that starts the
  // caption and also appears in the file name ranks CaptionStart.
  if (Caption.starts_with(Word))
    return MatchRank::CaptionStart;
  if (HasWordStart(Caption, Word) || HasWordStart(Context, Word))
    return MatchRank::WordStart;
  if (FileName.find(Word) != std::u16string_view::npos)
    return MatchRank::FileName;
  if (Caption.find(Word) != std::u16string_view::npos ||
      Context.find(Word) != std::u16string_view::npos)
    return MatchRank::Substring;
  // Initials runs over Whole, so the initials may span from the context into the caption.
  if (RunsAlongWordStarts(Whole, Word))
    return MatchRank::Initials;
  return MatchRank::None;
}

} // namespace

std::u16string FoldForSearch(std::u16string_view S) {
  std::u16string Folded(S);
  for (const TCharConversion Step :
       {ccKanaToHiragana, ccLettersToNarrow, ccDigitsToNarrow, ccSymbolsToNarrow, ccToLower})
    ConvertChars(Folded, Step);
  return Folded;
}

TTextFinder::TTextFinder(const std::vector<TFinderItem>& Items,
                         const std::vector<TFinderContext>& Contexts) {
  FContexts.reserve(Contexts.size());
  for (const TFinderContext& Context : Contexts)
    FContexts.push_back({Context.Parent, FoldForSearch(Context.Text)});
  FItems.reserve(Items.size());
  for (const TFinderItem& Item : Items)
    FItems.push_back({FoldForSearch(Item.Caption), FoldForSearch(Item.Context),
                      FoldForSearch(Item.FileName), Item.Within});
}

size_t TTextFinder::StoredChars() const {
  size_t Count = 0;
  for (const TFinderContext& Context : FContexts)
    Count += Context.Text.size();
  for (const Folded& Item : FItems)
    Count += Item.Caption.size() + Item.Context.size() + Item.FileName.size();
  return Count;
}

// Shown starts at NoFinderContext and Buffer starts empty, so an item with no shared context needs
// no work. A repeated Index returns at once.
void TTextFinder::SharedContext(size_t Index, size_t& Shown, std::u16string& Buffer) const {
  if (Index == Shown)
    return;
  Shown = Index;
  Buffer.clear();
  std::vector<size_t> Chain;
  // The chain climbs from Index through its parents until an index past the contexts, such as
  // NoFinderContext. It is then appended root first, so 仕事 ▸ comes before 報告書 ▸.
  for (size_t At = Index; At < FContexts.size(); At = FContexts[At].Parent)
    Chain.push_back(At);
  for (auto At = Chain.rbegin(); At != Chain.rend(); ++At)
    Buffer += FContexts[*At].Text;
}

// Only the ASCII space splits the query, after folding. Runs of spaces give no empty words, so ' a
// b ' gives a and b, and an all-blank query gives no words.
std::vector<std::u16string> TTextFinder::Words(std::u16string_view Query) {
  // The query is folded by the same steps as the items, so both compare in one form.
  const std::u16string Folded = FoldForSearch(Query);
  std::vector<std::u16string> Result;
  size_t At = 0;
  while (At < Folded.size()) {
    const size_t End = std::min(Folded.find(u' ', At), Folded.size());
    if (End > At)
      Result.push_back(Folded.substr(At, End - At));
    At = End + 1;
  }
  return Result;
}

MatchRank TTextFinder::RankFolded(const Folded& Item, std::u16string_view Shared,
                                  const std::vector<std::u16string>& QueryWords,
                                  std::u16string& Whole) const {
  // Built for this item only: kept per item, deep contexts would fill memory.
  Whole.assign(Shared);
  Whole += Item.Context;
  const size_t ContextSize = Whole.size();
  Whole += Item.Caption;
  // The view is taken after the last append, since growing Whole could move its storage. It covers
  // the full folded path, shared and own, for the word-start and substring tests.
  const std::u16string_view Context = std::u16string_view(Whole).substr(0, ContextSize);
  // The rank starts at the best and only worsens. With no words it stays CaptionStart, which is
  // why an empty query matches every item. Once it reaches None, no later word can change it, so
  // the loop stops.
  MatchRank Worst = MatchRank::CaptionStart;
  for (const std::u16string& Word : QueryWords) {
    Worst = std::max(Worst, RankWord(Item.Caption, Context, Item.FileName, Whole, Word));
    if (Worst == MatchRank::None)
      break;
  }
  return Worst;
}

MatchRank TTextFinder::Rank(size_t Index, std::u16string_view Query) const {
  // Rank builds fresh buffers for its one item; Find reuses them across all items.
  size_t Shown = NoFinderContext;
  std::u16string Shared, Whole;
  SharedContext(FItems.at(Index).Within, Shown, Shared);
  return RankFolded(FItems[Index], Shared, Words(Query), Whole);
}

std::vector<size_t> TTextFinder::Find(std::u16string_view Query) const {
  const std::vector<std::u16string> QueryWords = Words(Query);
  // One bucket per rank keeps the item order within a rank without sorting.
  std::vector<size_t> Buckets[static_cast<size_t>(MatchRank::None)];
  size_t Shown = NoFinderContext;
  std::u16string Shared, Whole;
  for (size_t I = 0; I < FItems.size(); ++I) {
    SharedContext(FItems[I].Within, Shown, Shared);
    const MatchRank Rank = RankFolded(FItems[I], Shared, QueryWords, Whole);
    if (Rank != MatchRank::None)
      Buckets[static_cast<size_t>(Rank)].push_back(I);
  }
  std::vector<size_t> Found;
  for (const auto& Bucket : Buckets)
    Found.insert(Found.end(), Bucket.begin(), Bucket.end());
  return Found;
}

} // namespace marigold
