// ConvertChars with every value 0 to 12, ReplaceChars with any lists, and ClassifyChars,
// against the literal references.
#include "TextFuzzInput.h"
#include "reference/ConvertReference.h"
#include "text/StringConvertUnit.h"

#include <cstdlib>

using namespace marigold;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  FuzzedDataProvider In(Data, Size);
  // Every conversion value from 0 to 12 is cast directly and compared against the reference on its
  // own copy of S.
  const auto Conversion = static_cast<TCharConversion>(In.ConsumeIntegralInRange<int>(0, 12));
  std::u16string From = textfuzz::Text(In, 8), To = textfuzz::Text(In, 8);
  // Half the time To is cut or padded with 'x' to From's length, so ReplaceChars sees both equal
  // and unequal lists.
  if (In.ConsumeBool())
    To.resize(From.size(), u'x');
  const std::u16string S = textfuzz::Text(In, 400);
  std::u16string Fast = S, Slow = S;
  ConvertChars(Fast, Conversion);
  reference::ConvertChars(Slow, Conversion);
  if (Fast != Slow)
    std::abort();
  // Both copies are reset to S so that the replace check does not start from converted text.
  Fast = S;
  Slow = S;
  ReplaceChars(Fast, From, To);
  reference::ReplaceChars(Slow, From, To);
  if (Fast != Slow)
    std::abort();
  if (ClassifyChars(S, From) != reference::ClassifyChars(S, From))
    std::abort();
  return 0;
}
