/*
 * Keeps popup menus in a map from made-up handles to their entries, so tests can read what was
 * appended and count live menus. Misuse is counted as a fault rather than crashing. Tracking a
 * menu records the call, and a scripted chooser or a pending typed character answers in place of
 * the user. All state is one function-local static, which ResetMenus replaces without destroying
 * any handles held elsewhere.
 */
#include "platform/Menu.h"
#include "platform/standin/MenuStandIn.h"

#include <map>
#include <utility>

namespace marigold::platform::standin {
namespace {

struct Popup {
  std::vector<MenuItem> Entries;
  bool Attached = false;
};

struct MenuState {
  std::map<uintptr_t, Popup> Live;
  // Handles only count upward from here, so a destroyed handle is never issued again and any later
  // use of it shows up as a fault.
  uintptr_t NextHandle = 0x1000;
  int Created = 0;
  // -1 means no limit. Created counts every popup made since the reset, not only the live ones:
  // with a limit of 2, the third CreatePopup fails even if the first popup was destroyed.
  int Limit = -1;
  int Faults = 0;
  CursorPoint Cursor;
  std::function<int32_t(const TrackCall&)> Chooser;
  std::vector<TrackCall> Tracks;
  char16_t Typed = 0;
  InvocationFacts Invocation;
};

MenuState& TheMenus() {
  static MenuState S;
  return S;
}

uintptr_t Key(MenuHandle Menu) {
  return reinterpret_cast<uintptr_t>(Menu);
}

Popup* Find(MenuHandle Menu) {
  auto& Live = TheMenus().Live;
  auto It = Live.find(Key(Menu));
  return It == Live.end() ? nullptr : &It->second;
}

void Destroy(MenuHandle Menu) {
  auto& S = TheMenus();
  auto It = S.Live.find(Key(Menu));
  if (It == S.Live.end()) {
    ++S.Faults;
    return;
  }
  // The entries are moved out before the erase, so the recursion into submenus never walks a node
  // that is gone; destroying a parent frees its whole tree.
  std::vector<MenuItem> Entries = std::move(It->second.Entries);
  S.Live.erase(It);
  for (const MenuItem& Entry : Entries)
    if (Entry.Submenu)
      Destroy(Entry.Submenu);
}

} // namespace

const std::vector<MenuItem>& MenuEntries(MenuHandle Menu) {
  // For a dead handle this returns a reference to this shared empty list instead of failing.
  static const std::vector<MenuItem> None;
  const Popup* P = Find(Menu);
  return P ? P->Entries : None;
}

void SetMenuChooser(std::function<int32_t(const TrackCall&)> Chooser) {
  TheMenus().Chooser = std::move(Chooser);
}
const std::vector<TrackCall>& TrackCalls() {
  return TheMenus().Tracks;
}
void SetCursorPosition(int32_t X, int32_t Y) {
  TheMenus().Cursor = {X, Y};
}
void SetMenuCreationLimit(int Count) {
  TheMenus().Limit = Count;
}
int LiveMenuCount() {
  return static_cast<int>(TheMenus().Live.size());
}
int MenuFaultCount() {
  return TheMenus().Faults;
}
void SetTypedInMenu(char16_t Typed) {
  TheMenus().Typed = Typed;
}
void SetInvocation(const InvocationFacts& Facts) {
  TheMenus().Invocation = Facts;
}
void ResetMenus() {
  TheMenus() = MenuState{};
  ResetFinder();
}

} // namespace marigold::platform::standin

namespace marigold::platform {

using namespace standin;

// What Windows answers for a handle that is not a menu.
std::error_code InvalidMenu() {
  return WindowsErrorCode(WindowsError::InvalidMenuHandle);
}

void DestroyPopup(MenuHandle Menu) noexcept {
  if (Menu)
    Destroy(Menu);
}

Result<UniqueMenu> CreatePopup() {
  auto& S = TheMenus();
  if (S.Limit >= 0 && S.Created >= S.Limit)
    return std::error_code(ENOMEM, std::system_category());
  ++S.Created;
  uintptr_t Handle = S.NextHandle++;
  S.Live.emplace(Handle, Popup{});
  return UniqueMenu(reinterpret_cast<MenuHandle>(Handle));
}

std::error_code AppendMenuEntry(MenuHandle Menu, uint32_t Flags, uintptr_t Id,
                                std::u16string_view Caption) {
  Popup* P = Find(Menu);
  if (!P) {
    ++TheMenus().Faults;
    return InvalidMenu();
  }
  P->Entries.push_back({Flags, Id, (Flags & MenuSeparator) ? u"" : std::u16string(Caption), {}});
  return {};
}

std::error_code AppendSubmenu(MenuHandle Menu, uint32_t Flags, MenuHandle Submenu,
                              std::u16string_view Caption) {
  Popup* Parent = Find(Menu);
  Popup* Child = Find(Submenu);
  // Attached keeps one popup from hanging under two parents, which would make Destroy reach it
  // twice.
  if (!Parent || !Child || Child->Attached || Menu == Submenu) {
    ++TheMenus().Faults;
    return InvalidMenu();
  }
  Child->Attached = true;
  Parent->Entries.push_back({Flags | MenuPopup, 0, std::u16string(Caption), Submenu});
  return {};
}

std::vector<MenuItem> ReadMenu(MenuHandle Menu) {
  return MenuEntries(Menu);
}

CursorPoint CursorPosition() {
  return TheMenus().Cursor;
}

int32_t TrackPopup(MenuHandle Menu, uint32_t Flags, int32_t X, int32_t Y, WindowHandle Owner) {
  auto& S = TheMenus();
  // A dead handle counts as a fault, but the call is still recorded and answered.
  if (!Find(Menu))
    ++S.Faults;
  S.Tracks.push_back({Menu, Flags, X, Y, Owner});
  return S.Chooser ? S.Chooser(S.Tracks.back()) : 0;
}

TrackedMenu TrackPopupTyped(MenuHandle Menu, uint32_t Flags, int32_t X, int32_t Y,
                            WindowHandle Owner) {
  auto& S = TheMenus();
  // exchange clears the pending character, so it answers only this one call; the chooser is
  // skipped and the command returned is 0.
  if (const char16_t Typed = std::exchange(S.Typed, u'\0')) {
    if (!Find(Menu))
      ++S.Faults;
    S.Tracks.push_back({Menu, Flags, X, Y, Owner});
    return {0, Typed};
  }
  return {TrackPopup(Menu, Flags, X, Y, Owner), 0};
}

InvocationFacts ReadInvocation(WindowHandle) {
  InvocationFacts Facts = TheMenus().Invocation;
  // The cursor always comes from SetCursorPosition and overrides whatever Facts held.
  Facts.Cursor = TheMenus().Cursor;
  return Facts;
}

} // namespace marigold::platform
