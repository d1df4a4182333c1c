/*
 * Places the favourites menu on screen and, when the user types a character into it, replaces it
 * with a finder box. MenuPoint chooses the point. ChooseFromMenu tracks the popup and builds a
 * TFavouritesFinder only when a character was typed. The finder walks the menu tree depth-first
 * into parallel lists: the entries with their ids, each submenu caption linked to its parent, and
 * the items that the text finder matches. A match index from the text finder is also an entry
 * index, and a row of the box is an index into the last filtered list. That is how a typed choice
 * becomes a menu id.
 */
#include "plugin/FavouritesFinder.h"

#include "lib/FileNameUnit.h"
#include "plugin/FavouritesMenu.h"

#include <algorithm>

namespace marigold::plugin {

using platform::CursorPoint;
using platform::MenuHandle;
using platform::MenuItem;

namespace {

bool FromKeyboard(const platform::InvocationFacts& Facts) {
  if (Facts.Source != platform::InputSource::Unavailable)
    return Facts.Source == platform::InputSource::Keyboard;
  // A key's command runs while that key is down; a click's runs as its button goes up, or while
  // it is down, with no key held but modifiers.
  return Facts.KeyDown && !Facts.ButtonDown;
}

} // namespace

CursorPoint MenuPoint(const platform::InvocationFacts& Facts) {
  if (Facts.CursorOverOwner && !FromKeyboard(Facts))
    return Facts.Cursor;
  // The fallback is the centre of the owner rectangle: Owner {100,50,900,650} gives (500,350). A
  // caret overrides it with its lower-left corner, so the menu opens just below the text.
  const platform::ScreenRect& Owner = Facts.OwnerRect;
  CursorPoint Point{Owner.Left + (Owner.Right - Owner.Left) / 2,
                    Owner.Top + (Owner.Bottom - Owner.Top) / 2};
  if (Facts.Caret)
    Point = {Facts.Caret->Left, Facts.Caret->Bottom};
  const platform::ScreenRect& Work = Facts.WorkArea;
  // An empty or inverted work area skips the clamp. Otherwise Right and Bottom are exclusive: a
  // caret bottom of 1100 in a work area 1040 tall gives Y 1039.
  if (Work.Right > Work.Left && Work.Bottom > Work.Top) {
    Point.X = std::clamp(Point.X, Work.Left, Work.Right - 1);
    Point.Y = std::clamp(Point.Y, Work.Top, Work.Bottom - 1);
  }
  return Point;
}

namespace {

// Items holds one matching item per entry, at the same index.
struct TCollected {
  std::vector<TFinderEntry>& Entries;
  std::vector<TFinderContext>& Submenus;
  std::vector<TFinderItem> Items;
};

void Collect(MenuHandle Menu, size_t Within, bool Enabled, const TCommonStringRecordList& Lines,
             TCollected& Out) {
  for (MenuItem& Item : platform::ReadMenu(Menu)) {
    if (Item.Flags & platform::MenuSeparator)
      continue;
    const bool ItemEnabled =
        Enabled && !(Item.Flags & (platform::MenuGrayed | platform::MenuDisabled));
    // A submenu records its caption plus separator under the index of its enclosing submenu, and
    // its children are collected under its new index. A grayed submenu disables everything below
    // it.
    if (Item.Submenu) {
      Out.Submenus.push_back({Within, Item.Caption + std::u16string(FinderPathSeparator)});
      Collect(Item.Submenu, Out.Submenus.size() - 1, ItemEnabled, Lines, Out);
      continue;
    }
    if (Item.Id == 0)
      continue;
    const auto Id = static_cast<int64_t>(Item.Id);
    std::u16string FileName;
    // Ids above the line count belong to the fixed tail, which is matched by caption only.
    if (Id <= Lines.Count()) // a favourite: its line's target
      FileName = ExtractFileName(
          ParseFavouriteLine(TrimBlanksAndControls(Lines.GetItem(static_cast<int32_t>(Id - 1))))
              .ExpandedPath);
    Out.Items.push_back({Item.Caption, {}, std::move(FileName), Within});
    Out.Entries.push_back({Id, std::move(Item.Caption), Within, ItemEnabled});
  }
}

TTextFinder CollectEntries(MenuHandle Root, const TCommonStringRecordList& Lines,
                           std::vector<TFinderEntry>& Entries,
                           std::vector<TFinderContext>& Submenus) {
  TCollected Out{Entries, Submenus, {}};
  Collect(Root, NoFinderContext, true, Lines, Out);
  return TTextFinder(Out.Items, Submenus);
}

} // namespace

// This relies on FEntries and FSubmenus being declared before FFinder, so they are already
// constructed when CollectEntries fills them.
TFavouritesFinder::TFavouritesFinder(MenuHandle Root, const TCommonStringRecordList& Lines)
    : FFinder(CollectEntries(Root, Lines, FEntries, FSubmenus)) {}

std::u16string TFavouritesFinder::Shown(const TFinderEntry& Entry) const {
  std::vector<size_t> Chain;
  // The walk stops where an index falls outside FSubmenus. For Within 1 with 1 under 0, Chain is
  // [1, 0], and the text joins 0, then 1, then the caption.
  for (size_t At = Entry.Within; At < FSubmenus.size(); At = FSubmenus[At].Parent)
    Chain.push_back(At);
  std::u16string Text;
  for (auto At = Chain.rbegin(); At != Chain.rend(); ++At)
    Text += FSubmenus[*At].Text;
  return Text + Entry.Caption;
}

size_t TFavouritesFinder::StoredChars() const {
  size_t Count = FFinder.StoredChars();
  for (const TFinderContext& Submenu : FSubmenus)
    Count += Submenu.Text.size();
  for (const TFinderEntry& Entry : FEntries)
    Count += Entry.Caption.size();
  return Count;
}

std::vector<const TFinderEntry*> TFavouritesFinder::Filter(std::u16string_view Text) const {
  std::vector<const TFinderEntry*> Found;
  for (const size_t Index : FFinder.Find(Text))
    Found.push_back(&FEntries[Index]);
  return Found;
}

int64_t ChooseFromMenu(MenuHandle Root, const TCommonStringRecordList& Lines,
                       platform::WindowHandle Window) {
  const CursorPoint At = MenuPoint(platform::ReadInvocation(Window));
  const platform::TrackedMenu Menu =
      platform::TrackPopupTyped(Root, platform::TrackReturnCommand, At.X, At.Y, Window);
  if (!Menu.Typed)
    return Menu.Chosen;
  // Built only now: without a typed character nothing of the finder runs.
  const TFavouritesFinder Finder(Root, Lines);
  std::vector<const TFinderEntry*> Shown;
  // Shown always holds the list the box displayed last, so the row the box answers indexes it.
  const platform::FinderFilter Filter = [&](std::u16string_view Text) {
    Shown = Finder.Filter(Text);
    Shown.resize(std::min(Shown.size(), platform::FinderMostRows));
    std::vector<platform::FinderRow> Rows;
    Rows.reserve(Shown.size());
    for (const TFinderEntry* Entry : Shown)
      Rows.push_back({Finder.Shown(*Entry), Entry->Enabled});
    return Rows;
  };
  const std::u16string Typed(1, Menu.Typed);
  const std::optional<size_t> Row = platform::RunFinderBox(Window, At, Typed, Filter);
  // No row, a row outside that list, or a disabled entry all answer 0, as a dismissed menu does.
  return Row && *Row < Shown.size() && Shown[*Row]->Enabled ? Shown[*Row]->Id : 0;
}

} // namespace marigold::plugin
