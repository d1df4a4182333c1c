#pragma once

// Keyboard-first use of the favourites menu: it opens where the user is looking when the command
// came from a key, and a character typed in it that no entry takes opens the finder box in its
// place, which lists every entry of the whole tree and chooses one by a few typed characters.

#include "lib/TextFinder.h"
#include "platform/Finder.h"
#include "platform/Menu.h"
#include "text/StringRecordList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marigold::plugin {

// Between the submenus of a path as the finder shows it: 「仕事 ▸ 報告書 ▸ 月報.xlsx」.
inline constexpr std::u16string_view FinderPathSeparator = u" ▸ ";

// Where the menu opens: below the caret, inside its monitor's work area, when the command came
// from a key (the cursor is not over the editor; or the system names the keyboard as the input's
// source; or, where it names none, a key but a modifier is down and no mouse button); at the
// centre of the editor's window when it has no caret; at the cursor otherwise.
[[nodiscard]] platform::CursorPoint MenuPoint(const platform::InvocationFacts& Facts);

// One entry of the menu tree as the finder lists it.
struct TFinderEntry {
  int64_t Id = 0;                  // what choosing it in the menu answers
  std::u16string Caption;          // as the menu shows it
  size_t Within = NoFinderContext; // its submenu, shared with the entries beside it
  bool Enabled = true;             // it and every submenu above it can be chosen
};

// The choosable entries of a menu tree in menu order (the favourites in file order, then the
// fixed entries), each with what it is matched against; the entry with id 0 is left out (it
// does what closing does). A favourite (1 ≤ id ≤ number of Lines) is also matched by the file
// name of its line's target. Each submenu's caption is kept once, so the memory stays linear in
// the file's size however long and deep its headers are.
class TFavouritesFinder {
public:
  TFavouritesFinder(platform::MenuHandle Root, const TCommonStringRecordList& Lines);
  // Entry's submenu path and caption, as the box shows it: 「仕事 ▸ 報告書 ▸ 月報.xlsx」.
  [[nodiscard]] std::u16string Shown(const TFinderEntry& Entry) const;
  // The characters kept for the entries and their matching.
  [[nodiscard]] size_t StoredChars() const;
  // The entries matching Text, best first.
  [[nodiscard]] std::vector<const TFinderEntry*> Filter(std::u16string_view Text) const;
  [[nodiscard]] const std::vector<TFinderEntry>& Entries() const { return FEntries; }

private:
  std::vector<TFinderEntry> FEntries;
  std::vector<TFinderContext> FSubmenus; // each caption and separator, after its parent's
  TTextFinder FFinder;
};

// Step 9 of the command: shows Root where MenuPoint says, with TrackPopupTyped; a typed character
// opens the finder box in the menu's place. Answers the id chosen in either, 0 for none.
[[nodiscard]] int64_t ChooseFromMenu(platform::MenuHandle Root,
                                     const TCommonStringRecordList& Lines,
                                     platform::WindowHandle Window);

} // namespace marigold::plugin
