#include "lib/OSVersionUnit.h"

#include "platform/Shell.h"

namespace marigold {

TWindowsVersion GetWindowsVersion() {
  const auto Numbers = platform::QueryVersionNumbers();
  if (!Numbers)
    return {}; // a failed query counts as version 0.0
  return {Numbers->Major, Numbers->Minor, Numbers->Build};
}

} // namespace marigold
