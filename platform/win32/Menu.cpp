#include "platform/Menu.h"
#include "base/WideText.h"
#include "platform/Error.h"
#include "platform/win32/Handles.h"

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace marigold::platform {

static_assert(MenuString == MF_STRING && MenuGrayed == MF_GRAYED && MenuDisabled == MF_DISABLED &&
              MenuPopup == MF_POPUP && MenuSeparator == MF_SEPARATOR &&
              TrackReturnCommand == TPM_RETURNCMD);

void DestroyPopup(MenuHandle Menu) noexcept {
  if (Menu)
    ::DestroyMenu(static_cast<HMENU>(Menu));
}

Result<UniqueMenu> CreatePopup() {
  HMENU Menu = ::CreatePopupMenu();
  if (!Menu)
    return LastError();
  return UniqueMenu(Menu);
}

std::error_code AppendMenuEntry(MenuHandle Menu, uint32_t Flags, uintptr_t Id,
                                std::u16string_view Caption) {
  // A null text would turn a string entry into a separator; an empty caption stays an entry.
  std::wstring Text = marigold::ToWide(Caption);
  const wchar_t* Item = (Flags & MF_SEPARATOR) ? nullptr : Text.c_str();
  return ::AppendMenuW(static_cast<HMENU>(Menu), Flags, Id, Item) ? std::error_code() : LastError();
}

std::error_code AppendSubmenu(MenuHandle Menu, uint32_t Flags, MenuHandle Submenu,
                              std::u16string_view Caption) {
  return ::AppendMenuW(static_cast<HMENU>(Menu), Flags | MF_POPUP,
                       reinterpret_cast<UINT_PTR>(Submenu), marigold::ToWide(Caption).c_str())
             ? std::error_code()
             : LastError();
}

std::vector<MenuItem> ReadMenu(MenuHandle Menu) {
  const auto Handle = static_cast<HMENU>(Menu);
  const int Count = ::GetMenuItemCount(Handle);
  std::vector<MenuItem> Items;
  for (int I = 0; I < Count; ++I) {
    const auto Position = static_cast<UINT>(I);
    MENUITEMINFOW Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    if (!::GetMenuItemInfoW(Handle, Position, TRUE, &Info))
      continue;
    std::wstring Text(Info.cch, L'\0');
    if (Info.cch > 0) {
      ++Info.cch; // room for the NUL
      Text.resize(Info.cch);
      Info.dwTypeData = Text.data();
      (void)::GetMenuItemInfoW(Handle, Position, TRUE, &Info);
      Text.resize(Info.cch);
    }
    MenuItem Item;
    // GetMenuItemInfoW reports grayed and disabled alike; GetMenuState keeps them apart.
    Item.Flags = ::GetMenuState(Handle, Position, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED);
    if (Info.fType & MFT_SEPARATOR) {
      Item.Flags = MF_SEPARATOR;
    } else {
      Item.Caption = marigold::AsUtf16(Text.c_str());
      Item.Submenu = Info.hSubMenu;
      Item.Flags |= Info.hSubMenu ? MF_POPUP : 0u;
      Item.Id = Info.hSubMenu ? 0 : Info.wID;
    }
    Items.push_back(std::move(Item));
  }
  return Items;
}

CursorPoint CursorPosition() {
  POINT Point{};
  if (!::GetCursorPos(&Point))
    return {};
  return {static_cast<int32_t>(Point.x), static_cast<int32_t>(Point.y)};
}

int32_t TrackPopup(MenuHandle Menu, uint32_t Flags, int32_t X, int32_t Y, WindowHandle Owner) {
  return static_cast<int32_t>(::TrackPopupMenu(static_cast<HMENU>(Menu), Flags, X, Y, 0,
                                               static_cast<HWND>(Owner), nullptr));
}

namespace {

// What ends a menu for the finder: a visible character, not a blank or a control.
bool StartsFinding(wchar_t Ch) {
  return Ch > L' ' && Ch != 0x7F && !(Ch >= 0x80 && Ch < 0xA0);
}

// The common controls' subclass calls, looked up instead of imported: the loader looks for an
// imported library in the program's own folder first, and comctl32 is no library the system
// protects from that (a program run from Downloads would load one planted beside it). The copy
// already loaded (the editor's own) is taken as it is, else the system folder's. Looked up once
// and kept loaded: where the editor has not loaded it, loading and unloading it for each menu
// costs more than showing the menu.
struct SubclassFunctions {
  using SetFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
  using RemoveFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR);
  using DefaultFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
  SetFn Set = nullptr;
  RemoveFn Remove = nullptr;
  DefaultFn Default = nullptr;

  static const SubclassFunctions& Get() {
    static const SubclassFunctions Functions(CommonControls());
    return Functions;
  }

private:
  explicit SubclassFunctions(HMODULE Library) {
    if (!Library)
      return;
    Set = reinterpret_cast<SetFn>(Function(Library, "SetWindowSubclass"));
    Remove = reinterpret_cast<RemoveFn>(Function(Library, "RemoveWindowSubclass"));
    Default = reinterpret_cast<DefaultFn>(Function(Library, "DefSubclassProc"));
  }
  static void* Function(HMODULE Library, const char* Name) {
    return reinterpret_cast<void*>(::GetProcAddress(Library, Name));
  }
  static HMODULE CommonControls() {
    HMODULE Loaded = nullptr;
    if (::GetModuleHandleExW(0, L"comctl32.dll", &Loaded))
      return Loaded;
    if (HMODULE System = ::LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
      return System;
    // Vista and 7 without their loader update refuse the flag: the full path searches nowhere.
    wchar_t Folder[MAX_PATH];
    const UINT Length = ::GetSystemDirectoryW(Folder, MAX_PATH);
    if (Length == 0 || Length >= MAX_PATH)
      return nullptr;
    return ::LoadLibraryExW((std::wstring(Folder, Length) + L"\\comctl32.dll").c_str(), nullptr, 0);
  }
};

// What one menu's watch works with.
struct SubclassCalls {
  const SubclassFunctions& Functions = SubclassFunctions::Get();
  SubclassFunctions::SetFn Set = Functions.Set;
  SubclassFunctions::RemoveFn Remove = Functions.Remove;
  SubclassFunctions::DefaultFn Default = Functions.Default;
  char16_t* Typed = nullptr;

  explicit SubclassCalls(char16_t* TypedKey) : Typed(TypedKey) {}
  bool Complete() const { return Set && Remove && Default; }
};

// The owner is told of a key that matches no access key of the open level (WM_MENUCHAR, with the
// open level's menu): the menu closes quietly on it, instead of beeping.
LRESULT CALLBACK WatchMenuChar(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                               UINT_PTR /*Id*/, DWORD_PTR Data) {
  const auto& Calls = *reinterpret_cast<const SubclassCalls*>(Data);
  if (Message == WM_MENUCHAR && StartsFinding(static_cast<wchar_t>(LOWORD(WParam)))) {
    *Calls.Typed = static_cast<char16_t>(LOWORD(WParam));
    ::EndMenu(); // every open level, not only the one that got the key
    return MAKELRESULT(0, MNC_CLOSE);
  }
  return Calls.Default(Window, Message, WParam, LParam);
}

constexpr UINT_PTR MenuCharWatchId = 0x4D47; // 'MG'

// The subclass for the time of one menu; without the common controls the menu beeps at such a
// key, as any menu does.
class MenuCharWatch {
public:
  MenuCharWatch(HWND Owner, char16_t* Typed)
      : FCalls(Typed), FOwner(Owner),
        FOn(FCalls.Complete() && FCalls.Set(Owner, WatchMenuChar, MenuCharWatchId,
                                            reinterpret_cast<DWORD_PTR>(&FCalls)) != FALSE) {}
  ~MenuCharWatch() {
    if (FOn)
      FCalls.Remove(FOwner, WatchMenuChar, MenuCharWatchId);
  }
  MenuCharWatch(const MenuCharWatch&) = delete;
  MenuCharWatch& operator=(const MenuCharWatch&) = delete;

private:
  SubclassCalls FCalls;
  HWND FOwner;
  bool FOn;
};

ScreenRect FromRect(const RECT& R) {
  return {static_cast<int32_t>(R.left), static_cast<int32_t>(R.top), static_cast<int32_t>(R.right),
          static_cast<int32_t>(R.bottom)};
}

// GetCurrentInputMessageSource and GetCIMSSM and their record, from Windows 8 on: looked up, so
// that the DLL still loads on Vista and 7.
struct InputMessageSource {
  int DeviceType;
  int OriginId;
};
constexpr int DeviceUnavailable = 0; // IMDT_UNAVAILABLE
constexpr int DeviceKeyboard = 1;    // IMDT_KEYBOARD

InputSource AskedSource(const char* Function) {
  using SourceFn = BOOL(WINAPI*)(InputMessageSource*);
  const auto Ask = reinterpret_cast<SourceFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), Function)));
  InputMessageSource Answer{};
  if (!Ask || !Ask(&Answer) || Answer.DeviceType == DeviceUnavailable)
    return InputSource::Unavailable;
  return Answer.DeviceType == DeviceKeyboard ? InputSource::Keyboard : InputSource::Pointer;
}

InputSource CurrentInputSource() {
  const InputSource Current = AskedSource("GetCurrentInputMessageSource");
  // A sent message has no source of its own; GetCIMSSM names the input behind it.
  return Current != InputSource::Unavailable ? Current : AskedSource("GetCIMSSM");
}

bool IsMouseButton(int Key) {
  return Key == VK_LBUTTON || Key == VK_RBUTTON || Key == VK_MBUTTON || Key == VK_XBUTTON1 ||
         Key == VK_XBUTTON2;
}

// Held with a click as readily as with a key (Shift for the extended menu).
bool IsModifier(int Key) {
  return (Key >= VK_SHIFT && Key <= VK_MENU) || (Key >= VK_LSHIFT && Key <= VK_RMENU) ||
         Key == VK_LWIN || Key == VK_RWIN;
}

// The thread's state, not the keyboard's now: it changes only as the thread takes input
// messages, so it still holds the key that started the command however long that took.
void ReadKeyState(InvocationFacts& Facts) {
  BYTE Keys[256] = {};
  if (!::GetKeyboardState(Keys))
    return;
  for (int Key = 1; Key < 256; ++Key) {
    if (!(Keys[Key] & 0x80))
      continue;
    if (IsMouseButton(Key))
      Facts.ButtonDown = true;
    else if (!IsModifier(Key))
      Facts.KeyDown = true;
  }
}

} // namespace

TrackedMenu TrackPopupTyped(MenuHandle Menu, uint32_t Flags, int32_t X, int32_t Y,
                            WindowHandle Owner) {
  TrackedMenu Result;
  {
    const MenuCharWatch Watch(static_cast<HWND>(Owner), &Result.Typed);
    Result.Chosen = TrackPopup(Menu, Flags, X, Y, Owner);
  }
  if (Result.Typed)
    Result.Chosen = 0;
  return Result;
}

InvocationFacts ReadInvocation(WindowHandle Owner) {
  const auto Window = static_cast<HWND>(Owner);
  InvocationFacts Facts;
  Facts.Cursor = CursorPosition();
  const POINT Cursor{Facts.Cursor.X, Facts.Cursor.Y};
  const HWND Under = ::WindowFromPoint(Cursor);
  Facts.CursorOverOwner = Under && ::GetAncestor(Under, GA_ROOT) == ::GetAncestor(Window, GA_ROOT);
  Facts.Source = CurrentInputSource();
  ReadKeyState(Facts);
  RECT Rect{};
  if (::GetWindowRect(Window, &Rect))
    Facts.OwnerRect = FromRect(Rect);
  POINT Anchor{(Rect.left + Rect.right) / 2, (Rect.top + Rect.bottom) / 2};
  GUITHREADINFO Thread{};
  Thread.cbSize = sizeof Thread;
  if (::GetGUIThreadInfo(::GetWindowThreadProcessId(Window, nullptr), &Thread) &&
      Thread.hwndCaret) {
    RECT Caret = Thread.rcCaret;
    ::MapWindowPoints(Thread.hwndCaret, nullptr, reinterpret_cast<POINT*>(&Caret), 2);
    Facts.Caret = FromRect(Caret);
    Anchor = {Caret.left, Caret.bottom};
  }
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof Monitor;
  if (::GetMonitorInfoW(::MonitorFromPoint(Anchor, MONITOR_DEFAULTTONEAREST), &Monitor))
    Facts.WorkArea = FromRect(Monitor.rcWork);
  return Facts;
}

} // namespace marigold::platform
