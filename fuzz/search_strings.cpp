// SearchStrings and the searches built on it against the literal reference: any patterns,
// any region (including counts that wrap), both directions and invalid ones.
#include "TextFuzzInput.h"
#include "reference/SearchReference.h"
#include "text/StringSearchUnit.h"

#include <cstdlib>

using namespace marigold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  FuzzedDataProvider In(Data, Size);
  const bool IgnoreCase = In.ConsumeBool();
  // Values 0 to 3 are cast straight to TSearchDirection, so both implementations receive every one
  // of them.
  const auto Direction = static_cast<TSearchDirection>(In.ConsumeIntegralInRange<int>(0, 3));
  const auto Patterns = textfuzz::List(In, 6, 5);
  const std::u16string S = textfuzz::Text(In, 200);
  // Start and Count are drawn independently from S's length, so regions before, past or wrapping
  // around the end are compared.
  const std::int32_t Start = textfuzz::Position(In, S.size());
  const std::int32_t Count = textfuzz::Position(In, S.size());
  if (SearchStrings(Patterns, S, Start, Count, IgnoreCase, Direction) !=
      reference::SearchStrings(Patterns, S, Start, Count, IgnoreCase, Direction))
    std::abort();
  // Sub is the first pattern, or empty when there are none, so the single-pattern functions see
  // the empty pattern as well.
  const std::u16string Sub = Patterns.empty() ? std::u16string() : Patterns[0];
  if (FindSubString(Sub, S, IgnoreCase, Start, Count) !=
      reference::FindSubString(Sub, S, IgnoreCase, Start, Count))
    std::abort();
  if (MatchesAt(Sub, S, Start, IgnoreCase) != reference::MatchesAt(Sub, S, Start, IgnoreCase))
    std::abort();
  // Count and Start are reused as SameRange's two positions, with Sub's full length, so
  // out-of-range positions reach it too.
  if (SameRange(Sub, S, Count, Start, static_cast<std::int32_t>(Sub.size()), IgnoreCase) !=
      reference::SameRange(Sub, S, Count, Start, static_cast<std::int32_t>(Sub.size()), IgnoreCase))
    std::abort();
  return 0;
}
