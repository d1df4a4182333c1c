/*
 * A popup search box. RunFinderBox registers a window class for its own duration and creates a
 * popup with an edit field above an owner-drawn list. It then runs its own message loop until the
 * user picks a row, cancels or clicks away. Each change to the field passes its text to the
 * caller's Filter and lists up to FinderMostRows of the rows it answers; disabled rows are grey
 * and can't be chosen. Box holds the state the window procedure and the loop share, found through
 * GWLP_USERDATA, and an exception caught there is rethrown from RunFinderBox.
 */
#include "platform/Finder.h"
#include "base/WideText.h"
#include "platform/win32/Handles.h"

#include <windows.h>

#include <algorithm>
#include <exception>

namespace marigold::platform {

namespace {

// Control IDs by which WM_COMMAND tells the field and the list apart.
constexpr int FieldId = 1;
constexpr int ListId = 2;
// Rows shown at once; it sets the list's height and the Page Up/Down step.
constexpr int VisibleRows = 12;
constexpr int Margin = 4;

// Finds the module this code lives in by the address of this function, so the class belongs to it
// even inside a DLL; UNCHANGED_REFCOUNT leaves nothing to release.
HINSTANCE OwnModule() {
  HMODULE Module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModule), &Module);
  return Module;
}

// The class for the time of one box.
class BoxClass {
public:
  // Registration fails if a class of that name is already registered in this module; RunFinderBox
  // then shows nothing.
  BoxClass(WNDPROC Procedure) : FModule(OwnModule()), FName(ToWide(FinderClassName)) {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = Procedure;
    Class.hInstance = FModule;
    Class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_BTNFACE + 1 is the system's form for a colour index given as a class brush.
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = FName.c_str();
    FRegistered = ::RegisterClassExW(&Class) != 0;
  }
  // Unregisters only what this object registered, so a failed registration never removes another's
  // class.
  ~BoxClass() {
    if (FRegistered)
      ::UnregisterClassW(FName.c_str(), FModule);
  }
  BoxClass(const BoxClass&) = delete;
  BoxClass& operator=(const BoxClass&) = delete;
  bool Registered() const { return FRegistered; }
  const wchar_t* Name() const { return FName.c_str(); }
  HINSTANCE Module() const { return FModule; }

private:
  HINSTANCE FModule;
  std::wstring FName;
  bool FRegistered = false;
};

struct Box {
  // Filter is held by reference and must outlive the Box; RunFinderBox's parameter does.
  explicit Box(const FinderFilter& F) : Filter(F) {}
  const FinderFilter& Filter;
  HWND Window = nullptr;
  HWND Field = nullptr;
  HWND List = nullptr;
  HFONT Font = nullptr;
  // Row height in pixels, replaced from the font's metrics before the list exists and answered to
  // WM_MEASUREITEM.
  int RowHeight = 16;
  // The filter's latest answer; list line i shows Rows[i], which Draw and ChooseSelected rely on.
  std::vector<FinderRow> Rows;
  // Index of the chosen row, empty when the box closed without a choice.
  std::optional<size_t> Chosen;
  // Set once the box should end; RunFinderBox's loop checks it after each message.
  bool Done = false;
  std::exception_ptr Error;

  // A message belongs to the box if aimed at the popup or any of its child controls.
  bool Owns(HWND Window_) const { return Window_ == Window || ::IsChild(Window, Window_); }

  // Only the first close counts, so a later deactivation can't replace a chosen row with no
  // choice.
  void Close(std::optional<size_t> Row = std::nullopt) {
    if (Done)
      return;
    Chosen = Row;
    Done = true;
  }

  void Refilter() {
    try {
      // The buffer has room for the terminator and is cut to the count GetWindowTextW copied; an
      // empty field gives "".
      const int Length = ::GetWindowTextLengthW(Field);
      std::wstring Text(static_cast<size_t>(std::max(Length, 0)) + 1, L'\0');
      Text.resize(static_cast<size_t>(::GetWindowTextW(Field, Text.data(), Length + 1)));
      Rows = Filter(AsUtf16(Text.c_str()));
    } catch (...) {
      Error = std::current_exception();
      Close();
      return;
    }
    ::SendMessageW(List, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(List, LB_RESETCONTENT, 0, 0);
    // Redraw is off while the list is rebuilt and the list is repainted once afterwards. Rows
    // beyond FinderMostRows stay in Rows but get no list line.
    for (size_t I = 0; I < std::min(Rows.size(), FinderMostRows); ++I)
      ::SendMessageW(List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(Rows[I].Text).c_str()));
    const auto First =
        std::find_if(Rows.begin(), Rows.end(), [](const FinderRow& R) { return R.Enabled; });
    const auto Selected =
        First == Rows.end() || First - Rows.begin() >= static_cast<ptrdiff_t>(FinderMostRows)
            ? 0
            : First - Rows.begin();
    ::SendMessageW(List, LB_SETCURSEL, static_cast<WPARAM>(Selected), 0);
    ::SendMessageW(List, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(List, nullptr, TRUE);
  }

  void Move(int By) {
    const auto Count = static_cast<int>(::SendMessageW(List, LB_GETCOUNT, 0, 0));
    if (Count <= 0)
      return;
    const auto Current = static_cast<int>(::SendMessageW(List, LB_GETCURSEL, 0, 0));
    // With no selection the first line is taken; otherwise the step is clamped to the list. Page
    // Up (−12) from 3 gives 0, and Down from 4 of 5 lines stays at 4.
    const int Next = std::clamp(Current < 0 ? 0 : Current + By, 0, Count - 1);
    ::SendMessageW(List, LB_SETCURSEL, static_cast<WPARAM>(Next), 0);
  }

  void ChooseSelected() {
    const auto Current = ::SendMessageW(List, LB_GETCURSEL, 0, 0);
    // Current is LB_ERR (−1) with no selection; a disabled row is ignored, so Enter or a
    // double-click on it keeps the box open.
    if (Current >= 0 && static_cast<size_t>(Current) < Rows.size() &&
        Rows[static_cast<size_t>(Current)].Enabled)
      Close(static_cast<size_t>(Current));
  }

  void Draw(const DRAWITEMSTRUCT& Item) {
    const bool Selected = (Item.itemState & ODS_SELECTED) != 0;
    ::FillRect(Item.hDC, &Item.rcItem,
               ::GetSysColorBrush(Selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // itemID is −1 when an empty list is drawn for its focus; only the background is painted then.
    if (Item.itemID == static_cast<UINT>(-1) || Item.itemID >= Rows.size())
      return;
    const FinderRow& Row = Rows[Item.itemID];
    ::SetBkMode(Item.hDC, TRANSPARENT);
    ::SetTextColor(Item.hDC, ::GetSysColor(!Row.Enabled ? COLOR_GRAYTEXT
                                           : Selected   ? COLOR_HIGHLIGHTTEXT
                                                        : COLOR_WINDOWTEXT));
    // The path's separators are drawn as small triangles: not every menu font has one.
    const std::wstring Shown = ToWide(Row.Text);
    const std::wstring_view Separator = L"\u25B8";
    RECT Text = Item.rcItem;
    Text.left += Margin;
    // Space on each side of a triangle, at least 3 pixels: RowHeight 20 gives 5.
    const int Gap = std::max(RowHeight / 4, 3);
    size_t At = 0;
    for (;;) {
      // Splits the text at each separator, drawing the parts as text and the separators as
      // triangles; a failed find becomes the text's end, marking the last part.
      size_t Next = std::min(Shown.find(Separator, At), Shown.size());
      const bool Last = Next == Shown.size();
      const size_t End = Next; // without the blanks around the separator
      // Blanks before the separator are not drawn; End still marks where the separator starts.
      while (Next > At && Shown[Next - 1] == L' ')
        --Next;
      const int Length = static_cast<int>(Next - At);
      const UINT Flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
      if (Last) {
        ::DrawTextW(Item.hDC, Shown.data() + At, Length, &Text, Flags | DT_END_ELLIPSIS);
        return;
      }
      // DT_CALCRECT only measures, giving the width of the part to advance by.
      RECT Measured = Text;
      ::DrawTextW(Item.hDC, Shown.data() + At, Length, &Measured, Flags | DT_CALCRECT);
      ::DrawTextW(Item.hDC, Shown.data() + At, Length, &Text, Flags);
      // For "A", separator, "B": A is drawn at left+4, left moves past A's width plus Gap, the
      // triangle is drawn there, and left moves by RowHeight/6 plus Gap before B.
      Text.left += Measured.right - Measured.left + Gap;
      DrawSeparator(Item.hDC, Text.left, (Item.rcItem.top + Item.rcItem.bottom) / 2);
      Text.left += RowHeight / 6 + Gap;
      At = End + Separator.size();
      while (At < Shown.size() && Shown[At] == L' ')
        ++At;
      // Stops once the drawing has reached the row's right edge, where nothing more would show.
      if (Text.left >= Text.right)
        return;
    }
  }

  // A right-pointing triangle, as tall as a third of a row, in the text's colour.
  void DrawSeparator(HDC Context, int Left, int Middle) const {
    // Half the triangle's height, at least 2: RowHeight 20 gives 3, a triangle 6 tall and 3 wide.
    const int Half = std::max(RowHeight / 6, 2);
    const POINT Corners[] = {{Left, Middle - Half}, {Left + Half, Middle}, {Left, Middle + Half}};
    // Brush and pen take the current text colour, so the triangle is grey on disabled rows and
    // highlight-coloured on the selection.
    const UniqueGdiObject<HBRUSH> Brush(::CreateSolidBrush(::GetTextColor(Context)));
    const UniqueGdiObject<HPEN> Pen(::CreatePen(PS_SOLID, 1, ::GetTextColor(Context)));
    // Deselected before their owners delete them.
    const HGDIOBJ FormerBrush = ::SelectObject(Context, Brush.get());
    const HGDIOBJ FormerPen = ::SelectObject(Context, Pen.get());
    ::Polygon(Context, Corners, 3);
    ::SelectObject(Context, FormerBrush);
    ::SelectObject(Context, FormerPen);
  }
};

LRESULT BoxMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  // WM_NCCREATE carries the create parameters, and storing the Box there lets later messages find
  // it; messages before it find none and go to DefWindowProcW.
  if (Message == WM_NCCREATE) {
    const auto* Create = reinterpret_cast<const CREATESTRUCTW*>(LParam);
    ::SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Create->lpCreateParams));
  }
  auto* B = reinterpret_cast<Box*>(::GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (!B)
    return ::DefWindowProcW(Window, Message, WParam, LParam);
  switch (Message) {
  case WM_COMMAND:
    if (LOWORD(WParam) == FieldId && HIWORD(WParam) == EN_CHANGE)
      B->Refilter();
    else if (LOWORD(WParam) == ListId && HIWORD(WParam) == LBN_DBLCLK)
      B->ChooseSelected();
    return 0;
  case WM_MEASUREITEM:
    // Owner-drawn fixed rows all take this height, asked when the list is created, so RowHeight
    // must be final before then.
    reinterpret_cast<MEASUREITEMSTRUCT*>(LParam)->itemHeight = static_cast<UINT>(B->RowHeight);
    return TRUE;
  case WM_DRAWITEM:
    B->Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(LParam));
    return TRUE;
  // Activation puts focus in the field so typing goes on there.
  case WM_ACTIVATE:
    if (LOWORD(WParam) == WA_INACTIVE)
      B->Close(); // like a menu, it goes when the user turns elsewhere
    else
      ::SetFocus(B->Field);
    return 0;
  // Both end the box without a choice.
  case WM_CANCELMODE:
  case WM_CLOSE:
    B->Close();
    return 0;
  default:
    return ::DefWindowProcW(Window, Message, WParam, LParam);
  }
}

// No exception crosses the system's frames: one that arises ends the box and leaves
// RunFinderBox once the box is gone.
LRESULT CALLBACK BoxProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  try {
    return BoxMessage(Window, Message, WParam, LParam);
  } catch (...) {
    // User data is null when the exception came before WM_NCCREATE stored it, leaving no box to
    // close. Only the first exception is kept.
    if (auto* B = reinterpret_cast<Box*>(::GetWindowLongPtrW(Window, GWLP_USERDATA))) {
      if (!B->Error)
        B->Error = std::current_exception();
      B->Close();
    }
    return 0;
  }
}

bool IsButtonDown(UINT Message) {
  switch (Message) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_NCLBUTTONDOWN:
  case WM_NCRBUTTONDOWN:
  case WM_NCMBUTTONDOWN:
    return true;
  default:
    return false;
  }
}

// One message of the box's loop; false when the loop should stop for a WM_QUIT.
bool Pump(Box& B) {
  MSG Message{};
  // GetMessageW gives 0 for WM_QUIT and −1 on error, and both end the loop.
  const BOOL Got = ::GetMessageW(&Message, nullptr, 0, 0);
  if (Got == 0) {
    ::PostQuitMessage(static_cast<int>(Message.wParam)); // for the host's own loop
    return false;
  }
  if (Got < 0)
    return false;
  if (Message.message >= WM_KEYFIRST && Message.message <= WM_KEYLAST) {
    // Keys typed before the box was up were meant for it, not for the document.
    if (!B.Owns(Message.hwnd))
      Message.hwnd = B.Field;
    // Navigation, Enter and Escape are handled here and never reach the field; after Enter or
    // Escape closes, the loop sees Done and stops.
    if (Message.message == WM_KEYDOWN) {
      switch (Message.wParam) {
      case VK_UP:
        return B.Move(-1), true;
      case VK_DOWN:
        return B.Move(1), true;
      case VK_PRIOR:
        return B.Move(-VisibleRows), true;
      case VK_NEXT:
        return B.Move(VisibleRows), true;
      case VK_RETURN:
        return B.ChooseSelected(), true;
      case VK_ESCAPE:
        return B.Close(), true;
      default:
        break;
      }
    }
    if (Message.message == WM_CHAR && (Message.wParam == L'\r' || Message.wParam == 0x1B))
      return true; // handled at the key; the field would only beep
  } else if (IsButtonDown(Message.message) && !B.Owns(Message.hwnd)) {
    B.Close(); // a click elsewhere closes, as it closes a menu, and does nothing else
    return true;
  }
  ::TranslateMessage(&Message);
  ::DispatchMessageW(&Message);
  return true;
}

// Puts the box at the cursor, shifted left or up to fit the nearest monitor's work area; a box
// larger than the area keeps its left or top at the area's edge. With right 1920, Width 400 and X
// 1800, Left = max(0, min(1800, 1520)) = 1520. If the monitor can't be asked, the point is kept.
RECT PlaceInWorkArea(CursorPoint At, int Width, int Height) {
  const POINT Point{At.X, At.Y};
  MONITORINFO Monitor{};
  Monitor.cbSize = sizeof Monitor;
  RECT Work{Point.x, Point.y, Point.x + Width, Point.y + Height};
  if (::GetMonitorInfoW(::MonitorFromPoint(Point, MONITOR_DEFAULTTONEAREST), &Monitor))
    Work = Monitor.rcWork;
  const LONG Left = std::max(Work.left, std::min(Point.x, Work.right - Width));
  const LONG Top = std::max(Work.top, std::min(Point.y, Work.bottom - Height));
  return {Left, Top, Left + Width, Top + Height};
}

} // namespace

std::optional<size_t> RunFinderBox(WindowHandle Owner, CursorPoint At, std::u16string_view Typed,
                                   const FinderFilter& Filter) {
  // Unregistered when Class leaves scope, after the window, which is declared later and so
  // destroyed first.
  const BoxClass Class(BoxProcedure);
  if (!Class.Registered())
    return std::nullopt;
  NONCLIENTMETRICSW Metrics{};
  Metrics.cbSize = sizeof Metrics;
  // The menu font, or else the stock GUI font, which is not owned and so is not put in Font.
  const UniqueGdiObject<HFONT> Font(
      ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0)
          ? ::CreateFontIndirectW(&Metrics.lfMenuFont)
          : nullptr);
  Box B(Filter);
  B.Font = Font ? Font.get() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  int CharWidth = 8;
  if (const UniqueScreenContext Screen(::GetDC(nullptr)); Screen) {
    const HGDIOBJ Former = ::SelectObject(Screen.get(), B.Font);
    TEXTMETRICW Text{};
    if (::GetTextMetricsW(Screen.get(), &Text)) {
      // The font's height plus 4: tmHeight 15 gives rows of 19, a field of 23 and a list of
      // 19·12+2 = 230.
      B.RowHeight = Text.tmHeight + 4;
      CharWidth = std::max<int>(Text.tmAveCharWidth, 4);
    }
    ::SelectObject(Screen.get(), Former);
  }
  // 44 average characters: CharWidth 7 gives Inner 308 and Width 308+8+2 = 318.
  const int Inner = CharWidth * 44;
  const int FieldHeight = B.RowHeight + 4;
  const int ListHeight = B.RowHeight * VisibleRows + 2;
  const int Width = Inner + 2 * Margin + 2;
  const int Height = FieldHeight + ListHeight + 3 * Margin + 2;
  const RECT Place = PlaceInWorkArea(At, Width, Height);

  // &B is the create parameter WM_NCCREATE stores; B outlives the window, which is declared after
  // it and destroyed first.
  const UniqueWindow Window(::CreateWindowExW(
      WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, Class.Name(), L"", WS_POPUP | WS_BORDER, Place.left,
      Place.top, Width, Height, static_cast<HWND>(Owner), nullptr, Class.Module(), &B));
  if (!Window)
    return std::nullopt;
  B.Window = Window.get();
  B.Field = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", ToWide(Typed).c_str(),
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, Margin, Margin, Inner, FieldHeight,
      B.Window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(FieldId)), Class.Module(), nullptr);
  B.List = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED |
                                 LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
                             Margin, 2 * Margin + FieldHeight, Inner, ListHeight, B.Window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(ListId)), Class.Module(),
                             nullptr);
  // When a child fails, destroying Window also takes down the popup and any child already made.
  if (!B.Field || !B.List)
    return std::nullopt;
  for (HWND Child : {B.Field, B.List})
    ::SendMessageW(Child, WM_SETFONT, reinterpret_cast<WPARAM>(B.Font), FALSE);
  // Fills the list from the typed text before the box shows.
  B.Refilter();
  // The typed character stays typed: the next one goes after it.
  ::SendMessageW(B.Field, EM_SETSEL, static_cast<WPARAM>(Typed.size()),
                 static_cast<LPARAM>(Typed.size()));
  ::ShowWindow(B.Window, SW_SHOW);
  ::SetForegroundWindow(B.Window);
  ::SetFocus(B.Field);
  // Runs until a choice, a cancel or an error sets Done, or until a WM_QUIT or a GetMessageW
  // failure makes Pump answer false.
  while (!B.Done && Pump(B)) {
  }
  B.Done = true; // what the window still hears while it goes (its deactivation) changes nothing
  if (B.Error)
    std::rethrow_exception(B.Error);
  // An index into the filter's last rows, or empty when closed without a choice.
  return B.Chosen;
}

} // namespace marigold::platform
