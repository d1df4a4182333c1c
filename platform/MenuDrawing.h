#pragma once

// The one drawing of a menu as text, over the entries the system holds, so that tests, the demo
// and the checker show a menu alike on every platform.

#include "base/Unicode.h"
#include "platform/Menu.h"

#include <string>

namespace marigold::platform {

// The menu as indented text, one entry a line, two blanks per submenu level (Depth levels
// before its own entries):
//   "Caption #3" (enabled), "Caption #3 grayed", "Caption #3 disabled", "-" (separator),
//   "Caption >" followed by the submenu's entries ("Caption > grayed" for a grayed submenu).
// Appends the drawing of Menu to Out: one string for the whole tree, as a copy of each submenu's
// drawing into its parent's would cost the depth times the drawing.
inline void AppendMenuDrawing(MenuHandle Menu, int Depth, std::string& Out) {
  for (const MenuItem& Item : ReadMenu(Menu)) {
    Out.append(static_cast<size_t>(Depth) * 2, ' ');
    if (Item.Flags & MenuSeparator) {
      Out += "-\n";
      continue;
    }
    Out += marigold::ToUtf8(Item.Caption);
    Out += (Item.Flags & MenuPopup) ? std::string(" >") : " #" + std::to_string(Item.Id);
    if (Item.Flags & MenuGrayed)
      Out += " grayed";
    if (Item.Flags & MenuDisabled)
      Out += " disabled";
    Out += '\n';
    if (Item.Submenu)
      AppendMenuDrawing(Item.Submenu, Depth + 1, Out);
  }
}
inline std::string DescribeMenu(MenuHandle Menu, int Depth = 0) {
  std::string Out;
  AppendMenuDrawing(Menu, Depth, Out);
  return Out;
}

} // namespace marigold::platform
