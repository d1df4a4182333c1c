/*
 * Carries out a queued plan of steps against a popup menu running on the host window, installed as
 * that window's OtherMessages hook. WM_INITMENUPOPUP records every popup initialised; the first
 * becomes the root and starts a 250 ms watchdog timer. Each WM_ENTERIDLE of the menu loop calls
 * OnIdle, which takes at most one input step per idle, aiming synthetic mouse clicks at item
 * rectangles. FCurrent names the popup the next click targets, and FAwaited the submenu a click
 * should open, which must be initialised before the plan goes on. WM_TIMER calls OnTimer, which
 * repeats a lost click or fails the plan, and a failure closes the menu with a click outside the
 * root popup.
 */
#include "MenuDriver.h"

#include "base/WideText.h"
#include "platform/MenuDrawing.h"

#include <algorithm>

namespace host {

namespace {

// A window timer identifier, so the hook can tell the watchdog's WM_TIMER from any other.
constexpr UINT_PTR WatchdogTimer = 0x4D44;

// The event has no coordinates, so the button acts wherever the cursor is.
void SendButton(DWORD Flags) {
  INPUT Input{};
  Input.type = INPUT_MOUSE;
  Input.mi.dwFlags = Flags;
  SendInput(1, &Input, sizeof(Input));
}

} // namespace

// Compares the wide form of each ReadMenu caption; the first match's index in that list is
// returned, and callers use it as a by-position index.
int FindMenuItem(HMENU Menu, std::wstring_view Caption) {
  const std::vector<marigold::platform::MenuItem> Items = marigold::platform::ReadMenu(Menu);
  for (size_t I = 0; I < Items.size(); ++I)
    if (marigold::ToWide(Items[I].Caption) == Caption)
      return static_cast<int>(I);
  return -1;
}

void ClickAt(POINT Point) {
  // Arrive from a neighbouring pixel so that the system sees the mouse move onto the point.
  SetCursorPos(Point.x - 1, Point.y);
  // A zero relative move event follows, so the input stream carries movement before the buttons.
  SetCursorPos(Point.x, Point.y);
  INPUT Move{};
  Move.type = INPUT_MOUSE;
  Move.mi.dx = 0;
  Move.mi.dy = 0;
  Move.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &Move, sizeof(Move));
  SendButton(MOUSEEVENTF_LEFTDOWN);
  SendButton(MOUSEEVENTF_LEFTUP);
}

namespace {

// With KEYEVENTF_UNICODE, wScan carries the UTF-16 unit and wVk is 0; otherwise wVk names the key.
void SendKey(WORD VirtualKey, WORD Unicode, DWORD Flags) {
  INPUT Input{};
  Input.type = INPUT_KEYBOARD;
  Input.ki.wVk = VirtualKey;
  Input.ki.wScan = Unicode;
  Input.ki.dwFlags = Flags;
  SendInput(1, &Input, sizeof(Input));
}

} // namespace

void PressKey(WORD VirtualKey) {
  SendKey(VirtualKey, 0, 0);
  SendKey(VirtualKey, 0, KEYEVENTF_KEYUP);
}

void TypeText(std::wstring_view Text) {
  for (const wchar_t Ch : Text) {
    const SHORT Key = VkKeyScanW(Ch);
    // VkKeyScanW gives -1 for no key, else the key in the low byte and shift state in the high
    // byte, with bit 0 for Shift. Any other modifier or a non-ASCII character takes the Unicode
    // path: 'A' on a US layout is Shift plus A, while 'é' is sent as Unicode.
    const bool Plain = Key != -1 && (HIBYTE(Key) & ~1) == 0 && Ch < 0x80;
    if (!Plain) {
      SendKey(0, static_cast<WORD>(Ch), KEYEVENTF_UNICODE);
      SendKey(0, static_cast<WORD>(Ch), KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
      continue;
    }
    const bool Shift = (HIBYTE(Key) & 1) != 0;
    if (Shift)
      SendKey(VK_SHIFT, 0, 0);
    PressKey(LOBYTE(Key));
    if (Shift)
      SendKey(VK_SHIFT, 0, KEYEVENTF_KEYUP);
  }
}

// Replaces any hook the window had; the destructor clears it.
MenuDriver::MenuDriver(EditorWindow& Window) : FWindow(Window) {
  FWindow.OtherMessages = [this](HWND, UINT Message, WPARAM WParam,
                                 LPARAM LParam) -> std::optional<LRESULT> {
    // Only before the first idle sets Shown is WM_CANCELMODE swallowed.
    if (Message == WM_CANCELMODE && IgnoreLateFocusLoss && !Shown)
      return 0;
    if (Message == WM_TIMER && WParam == WatchdogTimer) {
      OnTimer();
      return 0;
    }
    if (Message == WM_INITMENUPOPUP) {
      const auto Menu = reinterpret_cast<HMENU>(WParam);
      // The first popup initialised becomes root and current; later ones, submenus, are only
      // appended.
      if (!FRoot) {
        FRoot = FCurrent = Menu;
        FLastStep = GetTickCount64();
        SetTimer(FWindow.Handle(), WatchdogTimer, 250, nullptr);
      }
      FInitialised.push_back(Menu);
      // nullopt lets DefWindowProcW handle the message as well.
      return std::nullopt;
    }
    if (Message == WM_ENTERIDLE && WParam == MSGF_MENU) {
      // WM_ENTERIDLE's LParam carries the menu window.
      OnIdle(reinterpret_cast<HWND>(LParam));
      return 0;
    }
    return std::nullopt;
  };
}

MenuDriver::~MenuDriver() {
  FWindow.OtherMessages = nullptr;
}

// The builders only append and return *this for chaining; nothing runs before the menu's idles.
MenuDriver& MenuDriver::Click(std::wstring Caption) {
  FSteps.push_back({Step::ClickItem, std::move(Caption), {}});
  return *this;
}

MenuDriver& MenuDriver::ClickOutside() {
  FSteps.push_back({Step::ClickOutsideMenus, {}, {}});
  return *this;
}

MenuDriver& MenuDriver::Type(std::wstring Text) {
  FSteps.push_back({Step::TypeKeys, std::move(Text), {}});
  return *this;
}

MenuDriver& MenuDriver::Then(std::function<void()> Action) {
  FSteps.push_back({Step::Action, {}, std::move(Action)});
  return *this;
}

void MenuDriver::Fail(const std::string& Why) {
  Failure = Why;
  // A click outside every popup ends the menu as the user would.
  ClickAt({RootWindow.left - 40 > 0 ? RootWindow.left - 40 : RootWindow.right + 40,
           RootWindow.bottom + 40});
}

void MenuDriver::OnTimer() {
  // There is no watching after a failure, or after a Type step, which sets FLastClick to -1.
  if (!Failure.empty() || FLastClick.x < 0)
    return;
  const ULONGLONG Quiet = GetTickCount64() - FLastStep;
  // Waiting means a clicked submenu not yet initialised, or the final step taken with no submenu
  // pending while the menu loop still runs.
  const bool Waiting = (FAwaited && std::find(FInitialised.begin(), FInitialised.end(), FAwaited) ==
                                        FInitialised.end()) ||
                       (Completed && !FAwaited);
  if (!Waiting)
    return;
  // Xvfb now and then drops a synthetic click; the user would click again.
  if (Quiet > 1500 && FRetries < 2) {
    ++FRetries;
    FLastStep = GetTickCount64();
    ClickAt(FLastClick);
  } else if (Quiet > 5000) {
    Fail("the menu did not answer the plan's clicks");
  }
}

void MenuDriver::OnIdle(HWND MenuWindow) {
  // Recorded once, at the first idle.
  if (!Shown) {
    QueryPerformanceCounter(&ShownAt);
    Shown = true;
    GetCursorPos(&CursorAtShow);
    if (MenuWindow)
      GetWindowRect(MenuWindow, &RootWindow);
    // Tree stays empty if no popup was initialised.
    Tree = FRoot ? marigold::platform::DescribeMenu(FRoot) : std::string();
  }
  if (!Failure.empty())
    return;
  // A submenu clicked open must be shown before the plan goes on.
  if (FAwaited) {
    // Returns without a step until WM_INITMENUPOPUP has named the awaited submenu.
    if (std::find(FInitialised.begin(), FInitialised.end(), FAwaited) == FInitialised.end())
      return;
    FCurrent = FAwaited;
    FAwaited = nullptr;
  }
  // An empty plan fails here; after a completed plan, a further idle is left to the watchdog.
  if (FNext == FSteps.size()) {
    if (!Completed)
      Fail("the plan ended with the menu still open");
    return;
  }
  // Actions change nothing the menu loop sees, so the next step follows at the same idle.
  while (FNext < FSteps.size() && FSteps[FNext].What == Step::Action)
    FSteps[FNext++].Run();
  // A plan ending in Then actions leaves nothing to close the menu.
  if (FNext == FSteps.size()) {
    Fail("the plan ended with the menu still open");
    return;
  }
  const Step& Next = FSteps[FNext++];
  FLastStep = GetTickCount64();
  switch (Next.What) {
  case Step::Action:
    break;
  case Step::TypeKeys:
    // Completed is set before the input is sent, since that input may end the menu loop with no
    // further idle.
    Completed = FNext == FSteps.size();
    FLastClick = {-1, -1}; // no click to repeat: what follows may not be a menu
    TypeText(Next.Caption);
    break;
  case Step::ClickOutsideMenus:
    Completed = FNext == FSteps.size();
    ClickAt({RootWindow.left - 40 > 0 ? RootWindow.left - 40 : RootWindow.right + 40,
             RootWindow.bottom + 40});
    break;
  case Step::ClickItem: {
    const int Position = FindMenuItem(FCurrent, Next.Caption);
    RECT Item{};
    // With no window, GetMenuItemRect reports screen coordinates; it fails for an entry not on
    // screen.
    if (Position < 0 || !GetMenuItemRect(nullptr, FCurrent, static_cast<UINT>(Position), &Item)) {
      Fail("no entry " + Utf8(Next.Caption) + " on the screen");
      return;
    }
    // GetSubMenu gives null for a plain entry, so nothing is awaited after clicking it.
    FAwaited = GetSubMenu(FCurrent, Position);
    // The mouse resting on a submenu entry has opened it already; a click would close it.
    const bool Open =
        FAwaited &&
        (GetMenuState(FCurrent, static_cast<UINT>(Position), MF_BYPOSITION) & MF_HILITE) &&
        std::find(FInitialised.begin(), FInitialised.end(), FAwaited) != FInitialised.end();
    // The click is skipped only when more steps follow; the step after it is then taken at this
    // same idle by recursion.
    if (Open && FNext < FSteps.size()) {
      FCurrent = FAwaited;
      FAwaited = nullptr;
      OnIdle(MenuWindow);
      return;
    }
    Completed = FNext == FSteps.size();
    // The centre of the item: {100,50,220,70} gives (160,60); FRetries is reset for this new
    // click.
    FLastClick = {(Item.left + Item.right) / 2, (Item.top + Item.bottom) / 2};
    FRetries = 0;
    ClickAt(FLastClick);
    break;
  }
  }
}

} // namespace host
