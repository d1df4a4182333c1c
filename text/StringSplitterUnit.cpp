/*
 * Turns the split flags into a delimit style and hands it to SplitText of a string record list,
 * which does the actual cutting. TStringSplitter keeps the sentence, the delimiters and the
 * resulting words together and answers lookups through the list's Count, GetItem and Cell.
 * SplitWordCount and SplitWord build a fresh list for each call and discard it afterwards.
 */
#include "text/StringSplitterUnit.h"

#include "base/Errors.h"
#include "platform/Locale.h"
#include "text/SystemError.h"

#include <utility>

namespace marigold {

TDelimitStyle SplitFlagsToDelimitStyle(TSplitFlags Flags) {
  // The switch tests the raw byte, so a combined value built with operator| matches a case label:
  // value 3, with both bits set, gives dsWithDelimiters.
  switch (static_cast<uint8_t>(Flags)) {
  case 0:
    return dsSeparatedNoEmpty;
  case sfKeepDelimiters:
    return dsWithDelimitersNoEmpty;
  case sfKeepEmpty:
    return dsSeparated;
  case sfKeepDelimiters | sfKeepEmpty:
    return dsWithDelimiters;
  default:
    AssertionFailure(u"Error SplitFlagsToDelimitStyle", u"StringSplitterUnit\\StringSplitterUnit",
                     128);
  }
}

// A failing member initialiser destroys the members already built, so nothing leaks.
TStringSplitter::TStringSplitter(std::u16string Sentence, std::vector<std::u16string> Delimiters,
                                 TSplitFlags Flags)
    : FSentence(std::move(Sentence)) {
  // This splits FSentence because the Sentence parameter was already moved from in the
  // initialiser. It must run before the next line, which moves Delimiters away.
  FWords.SplitText(FSentence, Delimiters, SplitFlagsToDelimitStyle(Flags));
  FDelimiters = std::move(Delimiters);
}

std::u16string TStringSplitter::GetWord(int32_t Index) const {
  if (Index < 0 || Index > FWords.Count() - 1)
    return {};
  return FWords.GetItem(Index);
}

int32_t TStringSplitter::IndexOf(std::u16string_view Word, bool IgnoreCase) const {
  // The scan runs from index 0, so the lowest matching index wins. ValueOrThrow turns a failed
  // platform comparison into an exception instead of treating it as a mismatch.
  for (int32_t I = 0; I < FWords.Count(); ++I)
    if (ValueOrThrow(platform::LocaleTextEquals(FWords.Cell(I), Word, IgnoreCase),
                     u"Error:CompareStringW"))
      return I;
  return -1;
}

int32_t SplitWordCount(std::u16string_view Sentence, const std::vector<std::u16string>& Delimiters,
                       TSplitFlags Flags) {
  // Each call splits the sentence again; a caller needing several words or the count as well
  // should build one TStringSplitter instead.
  TStringRecordListAccess Words;
  Words.SplitText(Sentence, Delimiters, SplitFlagsToDelimitStyle(Flags));
  return Words.Count();
}

std::u16string SplitWord(std::u16string_view Sentence,
                         const std::vector<std::u16string>& Delimiters, int32_t Index,
                         TSplitFlags Flags) {
  TStringRecordListAccess Words;
  Words.SplitText(Sentence, Delimiters, SplitFlagsToDelimitStyle(Flags));
  return Words.GetItem(Index);
}

} // namespace marigold
