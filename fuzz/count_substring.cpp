// CountSubString against the literal reference, with both folds' letters in the input.
#include "TextFuzzInput.h"
#include "reference/SearchReference.h"
#include "text/StringSearchUnit.h"

#include <cstdlib>

using namespace marigold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  FuzzedDataProvider In(Data, Size);
  const bool NonOverlapping = In.ConsumeBool(), IgnoreCase = In.ConsumeBool();
  // Sub may be empty, with up to six units, so the empty pattern is compared against the reference
  // too.
  const std::u16string Sub = textfuzz::Text(In, 6);
  // The longer text gives overlapping and repeated matches room to occur under both flags.
  const std::u16string S = textfuzz::Text(In, 400);
  if (CountSubString(Sub, S, NonOverlapping, IgnoreCase) !=
      reference::CountSubString(Sub, S, NonOverlapping, IgnoreCase))
    std::abort();
  return 0;
}
