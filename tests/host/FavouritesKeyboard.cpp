// Keyboard-first use end to end, with real keyboard and mouse input: the menu at the caret when
// the command came from a key, and the finder box that a character typed in the menu opens:
// what it finds, and that its Enter does exactly what the menu's own choice does and its Esc
// or a click elsewhere nothing.

#include "FavouritesSupport.h"
#include "FinderDriver.h"
#include "Interpose.h"

#include "base/WideText.h"
#include "platform/Finder.h"

#include <string_view>
#include <tuple>

using namespace host;

namespace {

// C:\Work and C:\Work\notes.txt exist.
const wchar_t* const KeyboardText = L"仕事\r\n"
                                    L"\t報告書\r\n"
                                    L"\t\tレポート 5月\tC:\\Work\\notes.txt /l 5\r\n"
                                    L"\tNotes\tC:\\Work\\notes.txt /l 7\r\n"
                                    L"&Tools\tC:\\Work\\notes.txt /l 9\r\n"
                                    L"Gone\tC:\\Work\\gone.txt\r\n"
                                    L"C:\\Work\r\n";

constexpr POINT OverTheEditor{200, 150};
constexpr POINT ElsewhereOnTheEditor{700, 550}; // inside the editor, beside the box

RECT WindowRect(HWND Window) {
  RECT Rect{};
  GetWindowRect(Window, &Rect);
  return Rect;
}

// Nothing of the box outlives the command: no window, no class, the editor's own procedure.
void CheckNothingLeft(FavouritesStage& Stage, LONG_PTR Procedure, const std::string& After) {
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof Class;
  Check(FindFinderBox() == nullptr, "no finder box is left after " + After);
  Check(!GetClassInfoExW(Stage.Plug.Module(),
                         marigold::ToWide(marigold::platform::FinderClassName).c_str(), &Class),
        "the box's window class is gone after " + After);
  CheckEqual(GetWindowLongPtrW(Stage.Window.Handle(), GWLP_WNDPROC), Procedure,
             "the editor's window procedure is its own again after " + After);
}

// Windows 8 and later tell a command invoked from a key by its input's source; Wine does not.
// The plug-in looks both calls up with GetProcAddress, whose import is pointed here: they answer
// ReportedDevice (0 is IMDT_UNAVAILABLE, as in a sent message), or are absent as on Vista and 7.
struct InputSource {
  int DeviceType; // IMDT_KEYBOARD 1, IMDT_MOUSE 2
  int OriginId;   // IMO_HARDWARE 1
};
int ReportedDevice = 0;
bool SourceCallsAbsent = false;
BOOL WINAPI StandInInputSource(InputSource* Source) {
  *Source = {ReportedDevice, ReportedDevice ? 1 : 0};
  return TRUE;
}
FARPROC WINAPI StandInGetProcAddress(HMODULE Module, LPCSTR Name) {
  static const auto Real = RealKernel32<decltype(GetProcAddress)>("GetProcAddress");
  if (HIWORD(reinterpret_cast<ULONG_PTR>(Name)) == 0 ||
      (std::string_view(Name) != "GetCurrentInputMessageSource" &&
       std::string_view(Name) != "GetCIMSSM"))
    return Real(Module, Name);
  if (SourceCallsAbsent) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&StandInInputSource));
}

void SendKey(WORD VirtualKey, DWORD Flags) {
  INPUT Input{};
  Input.type = INPUT_KEYBOARD;
  Input.ki.wVk = VirtualKey;
  Input.ki.dwFlags = Flags;
  SendInput(1, &Input, sizeof(Input));
}

// The command as the editor starts it from real input: on the key F9 going down (a key
// assignment), or on the left button's release over the window (a toolbar button).
void RunFromInput(FavouritesStage& Stage, MenuDriver& Driver, bool FromKey, POINT Mouse) {
  const HWND Editor = Stage.Window.Handle();
  bool Started = false;
  const auto Driving = Stage.Window.OtherMessages;
  Stage.Window.OtherMessages = [&](HWND Window, UINT Message, WPARAM WParam,
                                   LPARAM LParam) -> std::optional<LRESULT> {
    if (!Started &&
        (FromKey ? Message == WM_KEYDOWN && WParam == VK_F9 : Message == WM_LBUTTONUP)) {
      Started = true;
      Stage.Plug.OnCommand(Window);
      return 0;
    }
    return Driving(Window, Message, WParam, LParam);
  };
  SetForegroundWindow(Editor);
  SetFocus(Editor);
  SetCursorPos(Mouse.x, Mouse.y);
  PumpMessages();
  if (FromKey)
    SendKey(VK_F9, 0);
  else
    ClickAt(Mouse);
  for (int Waited = 0; Waited < 500 && !Started; ++Waited) {
    PumpMessages();
    Sleep(10);
  }
  if (FromKey)
    SendKey(VK_F9, KEYEVENTF_KEYUP);
  PumpMessages();
  Stage.Window.OtherMessages = Driving;
  Check(Started, std::string("the command starts from ") + (FromKey ? "F9" : "a click"));
  Check(Driver.Shown && Driver.Failure.empty() && Driver.Completed,
        "the menu is shown and closed as planned: " + Driver.Failure);
}

} // namespace

MARIGOLD_HOST_SCENARIO("favourites-keyboard-caret", FavouritesKeyboardCaret) {
  FavouritesStage Stage(Ctx, L"keyboard-caret");
  Stage.WriteSettings(KeyboardText);
  const HWND Editor = Stage.Window.Handle();
  const RECT Frame = WindowRect(Editor);
  const POINT Away{Frame.right + 100, Frame.bottom + 100}; // the mouse rests off the editor

  CreateCaret(Editor, nullptr, 2, 16);
  SetCaretPos(40, 60);
  ShowCaret(Editor);
  POINT Caret{40, 60 + 16};
  ClientToScreen(Editor, &Caret);
  {
    MenuDriver Driver(Stage.Window);
    Driver.ClickOutside();
    Stage.Run(Driver, Away);
    CheckEqual(Driver.RootWindow.left, Caret.x, "the menu's left edge is the caret's");
    CheckEqual(Driver.RootWindow.top, Caret.y, "the menu's top edge is just below the caret");
  }
  // The mouse over the editor: the input's source decides, where Windows tells it.
  Check(InterposeImport(Stage.Plug.Module(), "GetProcAddress",
                        reinterpret_cast<const void*>(&StandInGetProcAddress)),
        "the plug-in imports GetProcAddress");
  for (const auto& [Device, Name, At] :
       {std::tuple{1, "a key", Caret}, std::tuple{2, "the mouse", OverTheEditor}}) {
    ReportedDevice = Device;
    MenuDriver Driver(Stage.Window);
    Driver.ClickOutside();
    Stage.Run(Driver, OverTheEditor);
    CheckEqual(Driver.RootWindow.left, At.x,
               std::string("with the mouse over the editor and ") + Name +
                   ", the menu's left edge");
    CheckEqual(Driver.RootWindow.top, At.y,
               std::string("with the mouse over the editor and ") + Name + ", the menu's top edge");
  }
  // Where no source is told (Vista and 7 lack both calls; on Windows 8 and later a sent message
  // has none), the key state decides: a key still down started the command, a click did not.
  for (const auto& [Absent, FromKey, Name, At] :
       {std::tuple{true, true, "F9 without the source calls", Caret},
        std::tuple{true, false, "a click without the source calls", OverTheEditor},
        std::tuple{false, true, "F9 with no source told", Caret},
        std::tuple{false, false, "a click with no source told", OverTheEditor}}) {
    ReportedDevice = 0;
    SourceCallsAbsent = Absent;
    MenuDriver Driver(Stage.Window);
    Driver.ClickOutside();
    RunFromInput(Stage, Driver, FromKey, OverTheEditor);
    CheckEqual(Driver.RootWindow.left, At.x, std::string(Name) + ": the menu's left edge");
    CheckEqual(Driver.RootWindow.top, At.y, std::string(Name) + ": the menu's top edge");
  }
  SourceCallsAbsent = false;
  DestroyCaret();
  {
    MenuDriver Driver(Stage.Window);
    Driver.ClickOutside();
    Stage.Run(Driver, Away);
    CheckEqual(Driver.RootWindow.left, (Frame.left + Frame.right) / 2,
               "without a caret the menu's left edge is the editor's centre");
    CheckEqual(Driver.RootWindow.top, (Frame.top + Frame.bottom) / 2,
               "without a caret the menu's top edge is the editor's centre");
  }
  CheckEqual(Stage.Launches(0).size(), size_t{0}, "closing the menus starts nothing");
}

MARIGOLD_HOST_SCENARIO("favourites-keyboard-find", FavouritesKeyboardFind) {
  FavouritesStage Stage(Ctx, L"keyboard-find");
  Stage.WriteSettings(KeyboardText);
  const LONG_PTR Procedure = GetWindowLongPtrW(Stage.Window.Handle(), GWLP_WNDPROC);

  // What the menu's own choice of each entry starts.
  const std::vector<std::wstring> Report{L"仕事", L"報告書", L"レポート 5月"};
  const std::vector<std::wstring> Notes{L"仕事", L"Notes"};
  size_t Started = 0;
  auto ChooseInTheMenu = [&](const std::vector<std::wstring>& Path) {
    MenuDriver Driver(Stage.Window);
    for (const auto& Caption : Path)
      Driver.Click(Caption);
    Stage.Run(Driver, OverTheEditor);
    const auto Lines = Stage.Launches(++Started);
    return Lines.size() == Started ? Lines.back() : std::string("(nothing started)");
  };
  const std::string ReportLaunch = ChooseInTheMenu(Report);
  const std::string NotesLaunch = ChooseInTheMenu(Notes);

  const struct {
    const char* Name;
    std::vector<std::wstring> Open; // submenus opened before typing
    std::wstring InMenu, InBox;
    std::wstring FirstRow;
    const std::string& Launch;
  } Finds[] = {
      {"hiragana", {}, L"れ", L"ぽーと", L"仕事 ▸ 報告書 ▸ レポート 5月", ReportLaunch},
      {"half-width katakana", {}, L"ﾚ", L"ﾎﾟｰﾄ", L"仕事 ▸ 報告書 ▸ レポート 5月", ReportLaunch},
      {"katakana", {}, L"レ", L"ポート", L"仕事 ▸ 報告書 ▸ レポート 5月", ReportLaunch},
      {"mixed case", {}, L"N", L"oTeS", L"仕事 ▸ Notes", NotesLaunch},
      {"typed in a submenu", {L"仕事"}, L"n", L"otes", L"仕事 ▸ Notes", NotesLaunch},
  };
  for (const auto& Find : Finds) {
    MenuDriver Menu(Stage.Window);
    for (const auto& Caption : Find.Open)
      Menu.Click(Caption);
    Menu.Type(Find.InMenu);
    FinderDriver Box;
    Box.Type(Find.InBox).Read().Key(VK_RETURN);
    Stage.Run(Menu, OverTheEditor);
    const std::string What = std::string(" (") + Find.Name + ")";
    Check(Box.Shown && Box.Failure.empty(),
          "the box is worked as planned" + What + ": " + Box.Failure);
    CheckEqual(Box.Field, Find.InMenu + Find.InBox, "the field holds every typed character" + What);
    Check(!Box.Rows.empty() && Box.Rows[0] == Find.FirstRow,
          "the entry is the first row" + What + ": " + (Box.Rows.empty() ? "" : Utf8(Box.Rows[0])));
    CheckEqual(Box.Selected, 0, "the first row is selected" + What);
    const auto Lines = Stage.Launches(++Started);
    CheckEqual(Lines.size(), Started, "Enter starts one editor" + What);
    if (Lines.size() == Started)
      CheckEqual(Lines.back(), Find.Launch, "Enter starts what the menu's choice starts" + What);
    CheckNothingLeft(Stage, Procedure, Find.Name);
  }

  // An access key still chooses in the menu, and no box opens.
  {
    MenuDriver Menu(Stage.Window);
    Menu.Type(L"t");
    Stage.Run(Menu, OverTheEditor);
    const auto Lines = Stage.Launches(++Started);
    Check(Lines.size() == Started && Lines.back().ends_with(" /l 9"),
          "the access key T chooses &Tools in the menu");
    CheckNothingLeft(Stage, Procedure, "an access key");
  }
}

MARIGOLD_HOST_SCENARIO("favourites-keyboard-escape", FavouritesKeyboardEscape) {
  FavouritesStage Stage(Ctx, L"keyboard-escape");
  Stage.WriteSettings(KeyboardText);
  Stage.Window.Answers.FileName = u"C:\\Work\\notes.txt";
  const std::string Before = ReadBytes(Stage.SettingsFile());
  const FILETIME Written = LastWriteTime(Stage.SettingsFile());
  const LONG_PTR Procedure = GetWindowLongPtrW(Stage.Window.Handle(), GWLP_WNDPROC);

  const struct {
    const char* Name;
    std::wstring InMenu;
    std::function<void(FinderDriver&)> Plan;
    std::wstring FirstRow; // after Read, when the plan reads
  } Closings[] = {
      {"Esc", L"n", [](FinderDriver& Box) { Box.Type(L"ot").Key(VK_ESCAPE); }, L""},
      {"a click elsewhere", L"n",
       [](FinderDriver& Box) { Box.Type(L"ot").ClickOutside(ElsewhereOnTheEditor); }, L""},
      // Enter on a grayed row chooses nothing; the box stays until Esc.
      {"Enter on a grayed row, then Esc", L"g",
       [](FinderDriver& Box) { Box.Type(L"one").Key(VK_RETURN).Read().Key(VK_ESCAPE); }, L"Gone"},
      // The registrations are found by name, and Esc registers nothing.
      {"Esc after finding a registration", L"行",
       [](FinderDriver& Box) { Box.Type(L"番号").Read().Key(VK_ESCAPE); },
       L"登録 ▸ 行番号指定の登録"},
  };
  for (const auto& Closing : Closings) {
    MenuDriver Menu(Stage.Window);
    Menu.Type(Closing.InMenu);
    FinderDriver Box;
    Closing.Plan(Box);
    Stage.Run(Menu, OverTheEditor);
    const std::string What = std::string(" (") + Closing.Name + ")";
    Check(Box.Shown && Box.Failure.empty(),
          "the box is worked as planned" + What + ": " + Box.Failure);
    if (!Closing.FirstRow.empty())
      Check(!Box.Rows.empty() && Box.Rows[0] == Closing.FirstRow,
            "the box shows the entry first" + What);
    CheckNothingLeft(Stage, Procedure, Closing.Name);
  }
  CheckEqual(Stage.Launches(0).size(), size_t{0}, "closing the box starts nothing");
  CheckEqual(ReadBytes(Stage.SettingsFile()), Before, "closing the box writes nothing");
  const FILETIME After = LastWriteTime(Stage.SettingsFile());
  Check(CompareFileTime(&After, &Written) == 0, "the settings file is not even touched");
}
