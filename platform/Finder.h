#pragma once

// The finder box: a small window with a text field and a list, shown in a menu's place when the
// user types in the menu. The caller ranks; the box shows and chooses. The native stand-in
// scripts it: see platform/standin/MenuStandIn.h.

#include "platform/Menu.h"
#include "platform/Types.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marigold::platform {

// The box's window class (Windows), registered only while a box is shown; its field is an EDIT and
// its list a LISTBOX whose item texts are the rows'.
inline constexpr std::u16string_view FinderClassName = u"Marigold.Finder";

// The box shows at most this many rows: typing narrows faster than scrolling.
inline constexpr size_t FinderMostRows = 200;

struct FinderRow {
  std::u16string Text;
  bool Enabled = true; // shown grayed and never chosen otherwise
};
// The rows for the text in the field, best first, at most FinderMostRows; may throw (the box then
// closes and the error passes on from RunFinderBox).
using FinderFilter = std::function<std::vector<FinderRow>(std::u16string_view Text)>;

// Shows the box owned by Owner with its top-left corner at At (kept inside the work area of At's
// monitor) and Typed in the field, and runs it modally: ↑/↓ move, Enter or a double click chooses
// an enabled row, Esc, a click elsewhere or the box losing activation close it. Answers the index
// of the chosen row in the rows of the last Filter call, nothing when closed. Everything it made
// is gone when it returns.
std::optional<size_t> RunFinderBox(WindowHandle Owner, CursorPoint At, std::u16string_view Typed,
                                   const FinderFilter& Filter);

} // namespace marigold::platform
