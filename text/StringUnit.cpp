/*
 * Implements the affix, delimiter, joining, range and line-break helpers on top of MatchesAt and
 * FindSubString. It converts their 1-based int32 positions into 0-based size_t offsets of the
 * views. All Ensure and Remove functions go through HasPrefix or HasSuffix, so the empty-string
 * and fit rules of MatchesAt decide their results. The line-break helpers chain
 * TrailingLineBreakKind, LineBreakText and DeleteLast to find how many units to drop. DeleteLast
 * and DeleteTrailingLineBreak change their argument in place; every other function returns a new
 * string.
 */
#include "text/StringUnit.h"

#include "text/StringConvertUnit.h"
#include "text/StringSearchUnit.h"

#include <cstddef>
#include <cstdint>

namespace marigold {

namespace {

constexpr char16_t Backslash[] = u"\\";

// The length is widened to 64 bits so position arithmetic can go negative or past the int32 range
// without unsigned wraparound.
std::int64_t Length(std::u16string_view S) noexcept {
  return static_cast<std::int64_t>(S.size());
}

// Where Suffix would have to start to end S. MatchesAt rejects every position below 1 itself;
// only a text too long for 32-bit positions needs the clamp.
std::int32_t SuffixPosition(std::u16string_view S, std::u16string_view Suffix) noexcept {
  // For S "abc.txt" (7 units) and Suffix ".txt" (4 units) this gives 7 - 4 + 1 = 4. A Suffix
  // longer than S gives a value below 1, which becomes 0.
  const std::int64_t Position = Length(S) - Length(Suffix) + 1;
  return Position < 1 || Position > WholeRest ? 0 : static_cast<std::int32_t>(Position);
}

std::u16string Concat(std::u16string_view A, std::u16string_view B) {
  std::u16string Result;
  // Reserving once lets the two appends run without reallocating.
  Result.reserve(A.size() + B.size());
  Result.append(A).append(B);
  return Result;
}

} // namespace

bool HasPrefix(std::u16string_view S, std::u16string_view Prefix, bool IgnoreCase) noexcept {
  return MatchesAt(Prefix, S, 1, IgnoreCase);
}

bool HasSuffix(std::u16string_view S, std::u16string_view Suffix, bool IgnoreCase) noexcept {
  return MatchesAt(Suffix, S, SuffixPosition(S, Suffix), IgnoreCase);
}

std::u16string EnsurePrefix(std::u16string_view S, std::u16string_view Prefix, bool IgnoreCase) {
  return HasPrefix(S, Prefix, IgnoreCase) ? std::u16string(S) : Concat(Prefix, S);
}

std::u16string EnsureSuffix(std::u16string_view S, std::u16string_view Suffix, bool IgnoreCase) {
  return HasSuffix(S, Suffix, IgnoreCase) ? std::u16string(S) : Concat(S, Suffix);
}

std::u16string RemovePrefix(std::u16string_view S, std::u16string_view Prefix, bool IgnoreCase) {
  // A true HasPrefix means Prefix fitted inside S, so the substr offset never passes the end.
  return std::u16string(HasPrefix(S, Prefix, IgnoreCase) ? S.substr(Prefix.size()) : S);
}

std::u16string RemoveSuffix(std::u16string_view S, std::u16string_view Suffix, bool IgnoreCase) {
  // HasSuffix is true only when Suffix fits, so this subtraction cannot underflow.
  return std::u16string(HasSuffix(S, Suffix, IgnoreCase) ? S.substr(0, S.size() - Suffix.size())
                                                         : S);
}

std::u16string EncloseWith(std::u16string_view S, std::u16string_view Quote, bool IgnoreCase) {
  // Without this case, EnsurePrefix would turn an empty S into one Quote, and EnsureSuffix would
  // then see that it already ends in Quote and leave a single quote.
  if (S.empty())
    return Concat(Quote, Quote);
  return EnsureSuffix(EnsurePrefix(S, Quote, IgnoreCase), Quote, IgnoreCase);
}

std::u16string AddTrailingBackslash(std::u16string_view S) {
  return EnsureSuffix(S, Backslash, /*IgnoreCase=*/false);
}

std::u16string RemoveTrailingBackslash(std::u16string_view S) {
  return RemoveSuffix(S, Backslash, /*IgnoreCase=*/false);
}

std::u16string ExtractBefore(std::u16string_view S, std::u16string_view Delimiter) {
  const std::int32_t Position = FindSubString(Delimiter, S, /*IgnoreCase=*/false);
  // Position is 1-based and 0 when absent, so Position - 1 is the number of units in front.
  // Example: u" /" in u"C:\\a.txt /l 12" is found at 9, which keeps 8 units.
  return std::u16string(Position > 0 ? S.substr(0, static_cast<std::size_t>(Position) - 1) : S);
}

std::u16string ExtractAfter(std::u16string_view S, std::u16string_view Delimiter) {
  const std::int32_t Position = FindSubString(Delimiter, S, /*IgnoreCase=*/false);
  // The offset skips the units in front and the delimiter itself. Example: u" /" in u"a /b /c" is
  // at 2, so the offset is 1 + 2 = 3, giving u"b /c".
  return std::u16string(
      Position > 0 ? S.substr(static_cast<std::size_t>(Position) - 1 + Delimiter.size()) : S);
}

std::int32_t CountLeadingChars(std::u16string_view S, std::u16string_view Chars) noexcept {
  std::size_t Count = 0;
  // Counting stops at the first unit not in Chars; units of the set later in S are not counted.
  while (Count < S.size() && CharInString(S[Count], Chars))
    ++Count;
  return static_cast<std::int32_t>(Count);
}

std::u16string TrimLeadingChars(std::u16string_view S, std::u16string_view Chars) {
  return std::u16string(S.substr(static_cast<std::size_t>(CountLeadingChars(S, Chars))));
}

std::u16string JoinStrings(std::u16string_view Separator, StringArrayView Values,
                           TJoinOptions Options) {
  const bool SkipEmpty = (Options & joSkipEmpty) != 0;
  // The size counts a separator for every value, including skipped ones, so it is an upper bound
  // and the appends never reallocate.
  std::size_t Size = 0;
  for (std::size_t I = 0; I < Values.size(); ++I)
    Size += Values[I].size() + Separator.size();
  std::u16string Result;
  Result.reserve(Size);
  // First tracks whether anything has been written yet rather than the loop index, so skipped
  // empty values at the front leave no leading separator.
  bool First = true;
  for (std::size_t I = 0; I < Values.size(); ++I) {
    if (SkipEmpty && Values[I].empty())
      continue;
    if (!First)
      Result.append(Separator);
    Result.append(Values[I]);
    First = false;
  }
  return Result;
}

std::u16string RemoveRange(std::u16string_view S, std::int32_t Index, std::int32_t Count) {
  if (Index < 1 || Index > Length(S) || Count <= 0)
    return std::u16string(S);
  // Converts the 1-based Index to an offset: Index 3 becomes offset 2.
  const auto From = static_cast<std::size_t>(Index) - 1;
  // erase stops at the end, so the whole-rest count needs no addition that could overflow.
  return std::u16string(S).erase(From, static_cast<std::size_t>(Count));
}

std::u16string CopyRange(std::u16string_view S, std::int32_t FromIndex, std::int32_t ToIndex) {
  // Both bounds are clamped and held in 64 bits, so To - From + 1 cannot overflow. Example:
  // u"abcde" with 0 and 10 gives From 1 and To 5, the whole text. A FromIndex past the end ends up
  // with To < From.
  const std::int64_t From = FromIndex < 1 ? 1 : FromIndex;
  const std::int64_t To = ToIndex < Length(S) ? ToIndex : Length(S);
  if (To < From)
    return {};
  return std::u16string(
      S.substr(static_cast<std::size_t>(From - 1), static_cast<std::size_t>(To - From + 1)));
}

void DeleteLast(std::u16string& S, std::int32_t Count) noexcept {
  // A Count longer than S leaves S untouched instead of clearing it.
  if (Count <= 0 || Count > Length(S))
    return;
  S.erase(S.size() - static_cast<std::size_t>(Count));
}

TLineBreakKind TrailingLineBreakKind(std::u16string_view S) noexcept {
  // CR LF is tested first because the LF test alone would also match it and report lbLF.
  if (S.ends_with(u"\r\n"))
    return lbCRLF;
  if (S.ends_with(u'\n'))
    return lbLF;
  if (S.ends_with(u'\r'))
    return lbCR;
  return lbNone;
}

std::u16string LineBreakText(TLineBreakKind Kind) {
  switch (Kind) {
  case lbCRLF:
    return u"\r\n";
  case lbCR:
    return u"\r";
  case lbLF:
    return u"\n";
  default:
    return {};
  }
}

void DeleteTrailingLineBreak(std::u16string& S) {
  // The length of the break text is the number of units to drop: 2 for CR LF, 1 for CR or LF, and
  // 0 for lbNone, which DeleteLast ignores.
  DeleteLast(S, static_cast<std::int32_t>(LineBreakText(TrailingLineBreakKind(S)).size()));
}

std::u16string ExcludeTrailingLineBreak(std::u16string_view S) {
  std::u16string Result(S);
  DeleteTrailingLineBreak(Result);
  return Result;
}

std::u16string DoubledEvery(std::u16string_view S, char16_t Unit) {
  std::u16string Out;
  // The reserved size is only a lower bound; each doubled unit grows the string past it.
  Out.reserve(S.size());
  for (const char16_t C : S) {
    Out += C;
    if (C == Unit)
      Out += C;
  }
  return Out;
}

} // namespace marigold
