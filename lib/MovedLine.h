#pragma once

// Where a line favourite's line went after its file was edited.

#include "lib/UsageStore.h"

#include <cstdint>
#include <string_view>

namespace marigold {

// The line (1-based) of File to open for Record: the line holding Record's text whose
// surroundings match most of the kept context, the nearest to the line written among equals
// (the earlier at equal distance); the line written when no line holds the text. File and the
// texts in one byte encoding (ANSI or UTF-8); "\r\n" and "\n" both end a line. One pass.
[[nodiscard]] int64_t FindMovedLine(std::string_view File, const LineContext& Record);

} // namespace marigold
