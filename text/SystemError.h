#pragma once

// The one place where an error of the seam becomes the exception the caller specifies, with its
// text and the system's error behind it.

#include "base/Errors.h"
#include "platform/Error.h"

#include <string>
#include <system_error>
#include <utility>

namespace marigold {

// Throws Exception(Message) carrying Error when there is one.
inline void ThrowIfFailed(std::error_code Error, std::u16string_view Message) {
  if (Error)
    throw Exception(std::u16string(Message), Error);
}

// The answer's value; Exception(Message) carrying the system's error when it holds none.
template <class T>
[[nodiscard]] T ValueOrThrow(platform::Result<T> Answer, std::u16string_view Message) {
  ThrowIfFailed(Answer.Error(), Message);
  return std::move(*Answer);
}

} // namespace marigold
