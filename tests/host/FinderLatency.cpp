// Latency of the finder box under Wine, with real keyboard input: from the key typed in the menu
// to the box active with its list filled (1,000 favourites), and from a character reaching the
// box's field to its list refilled (10,000 favourites), beside the menu's own appearance
// (OnCommand to the menu shown) in the same run. Not a test: run it with
// bench/finder-latency.sh.

#include "FavouritesSupport.h"
#include "FinderDriver.h"

#include "base/WideText.h"
#include "platform/Finder.h"

#include <algorithm>
#include <cstdio>

using namespace host;

namespace {

LARGE_INTEGER Now() {
  LARGE_INTEGER T;
  QueryPerformanceCounter(&T);
  return T;
}

double Milliseconds(LARGE_INTEGER From, LARGE_INTEGER To) {
  LARGE_INTEGER Frequency;
  QueryPerformanceFrequency(&Frequency);
  return 1000.0 * static_cast<double>(To.QuadPart - From.QuadPart) /
         static_cast<double>(Frequency.QuadPart);
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.empty() ? 0 : Values[Values.size() / 2];
}

// Count favourites in nested submenus, captions in Japanese and English, all opening notes.txt.
std::wstring Favourites(int Count) {
  static const wchar_t* const Kinds[] = {L"月報",    L"議事録",   L"見積書", L"Report",
                                         L"Minutes", L"レポート", L"ﾏﾆｭｱﾙ",  L"Budget"};
  std::wstring Text;
  for (int I = 0; I < Count; ++I) {
    if (I % 50 == 0)
      Text += L"フォルダー " + std::to_wstring(I / 50) + L"\r\n";
    Text += L"\t" + std::wstring(Kinds[I % 8]) + L" " + std::to_wstring(I) +
            L"\tC:\\Work\\notes.txt /l " + std::to_wstring(I + 1) + L"\r\n";
  }
  return Text;
}

// What the hooks saw, in this thread.
struct Seen {
  LARGE_INTEGER MenuChar{}, BoxActive{}, CharToField{}, ListRefilled{};
  HWND Box = nullptr;
};
Seen TheSeen;

bool IsBox(HWND Window) {
  wchar_t Class[64]{};
  GetClassNameW(Window, Class, 64);
  return std::u16string_view(marigold::AsUtf16(Class)) == marigold::platform::FinderClassName;
}

LRESULT CALLBACK WatchCbt(int Code, WPARAM WParam, LPARAM LParam) {
  if (Code == HCBT_ACTIVATE && IsBox(reinterpret_cast<HWND>(WParam))) {
    TheSeen.BoxActive = Now();
    TheSeen.Box = reinterpret_cast<HWND>(WParam);
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

LRESULT CALLBACK WatchSent(int Code, WPARAM WParam, LPARAM LParam) {
  const auto* Sent = reinterpret_cast<const CWPSTRUCT*>(LParam);
  if (Code == HC_ACTION && Sent->message == WM_MENUCHAR)
    TheSeen.MenuChar = Now();
  if (Code == HC_ACTION && Sent->message == LB_SETCURSEL && TheSeen.Box &&
      GetParent(Sent->hwnd) == TheSeen.Box)
    TheSeen.ListRefilled = Now();
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

LRESULT CALLBACK WatchPosted(int Code, WPARAM WParam, LPARAM LParam) {
  const auto* Posted = reinterpret_cast<const MSG*>(LParam);
  if (Code == HC_ACTION && WParam == PM_REMOVE && Posted->message == WM_CHAR && TheSeen.Box &&
      GetParent(Posted->hwnd) == TheSeen.Box)
    TheSeen.CharToField = Now();
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

struct Hooks {
  HHOOK Cbt = SetWindowsHookExW(WH_CBT, WatchCbt, nullptr, GetCurrentThreadId());
  HHOOK Sent = SetWindowsHookExW(WH_CALLWNDPROC, WatchSent, nullptr, GetCurrentThreadId());
  HHOOK Posted = SetWindowsHookExW(WH_GETMESSAGE, WatchPosted, nullptr, GetCurrentThreadId());
  ~Hooks() {
    UnhookWindowsHookEx(Cbt);
    UnhookWindowsHookEx(Sent);
    UnhookWindowsHookEx(Posted);
  }
};

void FinderLatency(Context& Ctx) {
  FavouritesStage Stage(Ctx, L"finder-latency");
  const Hooks Watching;
  std::printf("favourites   menu ms (OnCommand -> shown)   key -> box ms   WM_MENUCHAR -> box "
              "ms   keystroke -> list refilled ms (median, worst of 6)\n");
  for (const int Count : {1000, 10000}) {
    Stage.WriteSettings(Favourites(Count));
    std::vector<double> Menu, KeyToBox, CharToBox, Keystroke;
    for (int Round = 0; Round < 3; ++Round) {
      TheSeen = {};
      LARGE_INTEGER Started{}, Typed{};
      MenuDriver Driver(Stage.Window);
      Driver.Then([&] { Typed = Now(); }).Type(L"r");
      FinderDriver Box;
      // Each keystroke waits for the last one's refill (the driver's ticks are 300 ms apart).
      std::vector<std::pair<LARGE_INTEGER, LARGE_INTEGER>> Strokes;
      for (const wchar_t* Key : {L"e", L"p", L"o", L"r", L"t", L" "}) {
        Box.Type(Key);
        Box.Then([&] { Strokes.emplace_back(TheSeen.CharToField, TheSeen.ListRefilled); });
      }
      Box.Key(VK_ESCAPE);
      SetCursorPos(200, 150);
      PumpMessages();
      Started = Now();
      Stage.Plug.OnCommand(Stage.Window.Handle());
      PumpMessages();
      Menu.push_back(Milliseconds(Started, Driver.ShownAt));
      KeyToBox.push_back(Milliseconds(Typed, TheSeen.BoxActive));
      CharToBox.push_back(Milliseconds(TheSeen.MenuChar, TheSeen.BoxActive));
      for (const auto& [Char, Refilled] : Strokes)
        Keystroke.push_back(Milliseconds(Char, Refilled));
      Check(Box.Failure.empty(), "the box was worked: " + Box.Failure);
    }
    std::printf("%10d   %28.1f   %13.1f   %18.1f   %8.1f, %.1f\n", Count, Median(Menu),
                Median(KeyToBox), Median(CharToBox), Median(Keystroke),
                *std::max_element(Keystroke.begin(), Keystroke.end()));
    std::fflush(stdout);
  }
  Check(true, "measured");
}

// Registered by hand, not with MARIGOLD_HOST_SCENARIO, so that the test run leaves it out.
const ScenarioRegistration FinderLatencyRegistration{"finder-latency", &FinderLatency};

} // namespace
