// Latency of the favourites command, from OnCommand to the menu on the screen (the first
// WM_ENTERIDLE of its menu loop), with 100, 1,000 and 10,000 favourites, with 1,000 plus 10 on a
// share that answers each look-up after 2 s, with 100 on a share that answers in 5 ms, and with
// 1,000 plus 10 on a drive that answers after 3 s, four commands in a row, with 100 on a share
// that answers in 15 ms, and with 1,000 on C: plus 10 in a folder of C: that answers after 3 s,
// four commands in a row; against a bare popup of the same file (BareMenu) and a floor
// measured in the same run: reading the settings file plus the same existence checks one after
// another, as the menu made them before they ran in parallel with a deadline. For the last two,
// the entries whose state differs from what the file system says are counted. Then how long the
// DLL stays mapped after FreeLibrary. Not a test: run it with bench/favourites-latency.sh.

#include "FavouritesSupport.h"
#include "SlowShare.h"

#include "lib/FileNameUnit.h"
#include "lib/FileUnit.h"
#include "platform/Files.h"
#include "platform/Menu.h"
#include "platform/MenuDrawing.h"
#include "plugin/EditorThread.h"
#include "plugin/FavouritesMenu.h"
#include "plugin/PluginFileAccessUnit.h"
#include "plugin/plugin.h"
#include "text/StringRecordList.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

using namespace marigold;

using namespace marigold::plugin;

using namespace host;

namespace {

double Milliseconds(LARGE_INTEGER From, LARGE_INTEGER To) {
  LARGE_INTEGER Frequency;
  QueryPerformanceFrequency(&Frequency);
  return 1000.0 * static_cast<double>(To.QuadPart - From.QuadPart) /
         static_cast<double>(Frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER T;
  QueryPerformanceCounter(&T);
  return T;
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

constexpr DWORD SlowShareDelayMs = 2000;
constexpr DWORD HealthyShareDelayMs = 5;
constexpr DWORD FarShareDelayMs = 15; // a share over a VPN
constexpr DWORD StalledDriveDelayMs = 3000;

// Count favourites under Root, one path a line: a file, a missing file and a folder in turn, all
// served from the slow share's folder.
std::wstring ThreeKinds(std::wstring_view Root, int Count) {
  std::wstring Text;
  for (int I = 0; I < Count; ++I) {
    const std::wstring Name = L"\\k" + std::to_wstring(I);
    const std::wstring Kind = I % 3 == 0 ? L".txt" : I % 3 == 1 ? L".missing" : L"";
    if (I % 3 == 0)
      WriteBytes(SlowShareFolder + Name + Kind, "x");
    else if (I % 3 == 2)
      CreateDirectoryW((SlowShareFolder + Name).c_str(), nullptr);
    Text += std::wstring(Root) + Name + Kind + L"\r\n";
  }
  return Text;
}

// The favourites whose entry in Tree (DescribeMenu) does not show what their target is, asked
// here one by one: grayed when missing, captioned "Folder ..." when a folder named by its path.
// Paths under Skipped are left out.
int WrongStates(const TCommonStringRecordList& Lines, const std::string& Tree,
                std::wstring_view Skipped) {
  int Wrong = 0;
  for (size_t At = 0, End; At < Tree.size(); At = End + 1) {
    End = Tree.find('\n', At);
    const std::string Entry = Tree.substr(At, End - At);
    const size_t Hash = Entry.rfind(" #");
    if (Hash == std::string::npos)
      continue;
    const int32_t Index = std::atoi(Entry.c_str() + Hash + 2) - 1;
    if (Index < 0 || Index >= Lines.Count())
      continue; // the fixed entries
    const TFavouriteLine Line = ParseFavouriteLine(TrimBlanksAndControls(Lines.GetItem(Index)));
    if (!Skipped.empty() && Line.Path.starts_with(std::u16string(Skipped.begin(), Skipped.end())))
      continue;
    const auto Attributes = platform::FileAttributes(Line.Path);
    const bool Folder = Attributes && (*Attributes & platform::AttributeDirectory);
    const bool ShownGrayed = Entry.ends_with(" grayed");
    const bool ShownFolder = Entry.find_first_not_of(' ') == Entry.find("Folder ");
    Wrong += ShownGrayed != !Attributes || (Line.FieldCount != 2 && ShownFolder != Folder);
  }
  return Wrong;
}

// Count favourites in groups of 100: a header, five subheaders of 20 favourites each; every
// second favourite names an existing file, in a folder of 50 files per group. Then Slow
// favourites on the slow share, every second one existing.
std::wstring Favourites(int Count, int Slow) {
  std::wstring Text;
  for (int I = 0; I < Slow; ++I)
    Text += L"共有 " + std::to_wstring(I) + L"\t" + SlowShareRoot + L"\\" + std::to_wstring(I) +
            (I % 2 == 0 ? L".txt" : L".missing") + L"\r\n";
  for (int I = 0; I < Count; ++I) {
    if (I % 100 == 0)
      Text += L"グループ " + std::to_wstring(I / 100) + L"\r\n";
    if (I % 20 == 0)
      Text += L"\t分類 " + std::to_wstring(I / 20 % 5) + L"\r\n";
    Text += L"\t\tファイル " + std::to_wstring(I) + L"\tC:\\MgBench\\" + std::to_wstring(I / 100) +
            L"\\" + std::to_wstring(I) + (I % 2 == 0 ? L".txt" : L".missing") + L" /l 3\r\n";
  }
  return Text;
}

// The floor: the file read and decoded, and each favourite's path looked up once, as the menu
// does (one attribute read tells a folder, a file or nothing).
void Floor(const std::wstring& Settings) {
  TCommonStringRecordList Lines;
  Lines.SetText(
      DecodeAnsiText(LoadAnsiStringFromFile(std::u16string(Settings.begin(), Settings.end()))));
  for (int32_t I = 0; I < Lines.Count(); ++I) {
    const TFavouriteLine Line = ParseFavouriteLine(TrimBlanksAndControls(Lines.GetItem(I)));
    if (Line.FieldCount == 2 || IsValidDrivePath(Line.Path) || IsValidUNCPath(Line.Path))
      (void)platform::FileAttributes(Line.Path);
  }
}

// The bare reference: the same file read and its lines put into popups as the menu nests them,
// with the same fixed tail, shown by TrackPopupMenu at the cursor; no look-ups, locks or threads.
// What Windows itself needs to show the menu: the limit for the command.
void BareMenu(HWND Owner, const std::wstring& Settings) {
  std::string Bytes;
  if (const HANDLE File = CreateFileW(Settings.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
      File != INVALID_HANDLE_VALUE) {
    Bytes.resize(GetFileSize(File, nullptr));
    DWORD Read = 0;
    if (!ReadFile(File, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Read, nullptr))
      Read = 0;
    Bytes.resize(Read);
    CloseHandle(File);
  }
  std::wstring Text(Bytes.size(), L'\0');
  Text.resize(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, Bytes.data(),
                                                      static_cast<int>(Bytes.size()), Text.data(),
                                                      static_cast<int>(Text.size()))));
  std::vector<std::wstring_view> Lines;
  for (size_t At = 0; At < Text.size();) {
    const size_t End = std::min(Text.find(L'\n', At), Text.size());
    Lines.push_back(std::wstring_view(Text).substr(At, End - At));
    At = End + 1;
  }
  const auto Depth = [](std::wstring_view Line) {
    return std::min(Line.find_first_not_of(L'\t'), Line.size());
  };
  struct Open {
    HMENU Menu;
    std::wstring Caption;
  };
  std::vector<Open> Stack{{CreatePopupMenu(), L""}};
  const auto Close = [&] {
    Open Top = Stack.back();
    Stack.pop_back();
    AppendMenuW(Stack.back().Menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Top.Menu),
                Top.Caption.c_str());
  };
  for (size_t I = 0; I < Lines.size(); ++I) {
    const size_t Level = std::min(Depth(Lines[I]), Stack.size() - 1);
    while (Stack.size() > Level + 1)
      Close();
    std::wstring_view Line = Lines[I].substr(Depth(Lines[I]));
    while (!Line.empty() && Line.back() <= L' ')
      Line.remove_suffix(1);
    const size_t Tab = Line.find(L'\t');
    std::wstring Caption(Tab != Line.npos ? Line.substr(0, Tab)
                                          : Line.substr(Line.rfind(L'\\') + 1));
    if (I + 1 < Lines.size() && Depth(Lines[I + 1]) > Level)
      Stack.push_back({CreatePopupMenu(), std::move(Caption)});
    else if (Line == L"-")
      AppendMenuW(Stack.back().Menu, MF_SEPARATOR, 0, nullptr);
    else if (!Line.empty())
      AppendMenuW(Stack.back().Menu, MF_STRING, I + 1, Caption.c_str());
  }
  while (Stack.size() > 1)
    Close();
  const HMENU Root = Stack.back().Menu;
  const HMENU Register = CreatePopupMenu();
  const UINT_PTR N = Lines.size();
  AppendMenuW(Root, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(Root, MF_POPUP, reinterpret_cast<UINT_PTR>(Register), L"登録");
  AppendMenuW(Register, MF_STRING, N + 4, L"選択文字列検索指定の登録");
  AppendMenuW(Register, MF_STRING, N + 3, L"行番号指定の登録");
  AppendMenuW(Register, MF_STRING, N + 2, L"ファイル名のみの登録");
  AppendMenuW(Root, MF_STRING, N + 1, L"設定編集");
  AppendMenuW(Root, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(Root, MF_STRING, 0, L"キャンセル");
  POINT At{};
  GetCursorPos(&At);
  TrackPopupMenu(Root, TPM_RETURNCMD, At.x, At.y, 0, Owner, nullptr);
  DestroyMenu(Root);
}

// Runs Show (a command) with its menu closed as soon as it is on the screen: the milliseconds
// from its start until then, and the menu when Tree is asked for.
double Command(FavouritesStage& Stage, const std::function<void()>& Show,
               std::string* Tree = nullptr) {
  LARGE_INTEGER Shown{};
  HMENU Root = nullptr;
  Stage.Window.OtherMessages = [&](HWND, UINT Message, WPARAM WParam,
                                   LPARAM) -> std::optional<LRESULT> {
    if (Message == WM_INITMENUPOPUP && !Root)
      Root = reinterpret_cast<HMENU>(WParam);
    if (Message == WM_ENTERIDLE && WParam == MSGF_MENU) {
      if (Shown.QuadPart == 0) {
        Shown = Now();
        if (Tree && Root)
          *Tree = platform::DescribeMenu(Root);
      }
      EndMenu();
      return 0;
    }
    return std::nullopt;
  };
  const LARGE_INTEGER Start = Now();
  Show();
  Stage.Window.OtherMessages = nullptr;
  PumpMessages();
  return Milliseconds(Start, Shown);
}

double Command(FavouritesStage& Stage, PlugIn& Plug, std::string* Tree = nullptr) {
  return Command(
      Stage, [&] { Plug.OnCommand(Stage.Window.Handle()); }, Tree);
}

// Where a command's time goes: this program's own copy of its steps, one after another, each
// the median of Runs, in milliseconds.
std::string Phases(FavouritesStage& Stage, int Runs) {
  const HWND Window = Stage.Window.Handle();
  std::vector<double> Open, Settings, Host, Build, Show, Typed, Close, Step, Copies, Parsed;
  for (int Run = 0; Run < Runs; ++Run) {
    const LARGE_INTEGER T0 = Now();
    std::optional<TTargetLookups> Lookups(std::in_place, LookupClock::now() + LookupDeadline);
    const LARGE_INTEGER T1 = Now();
    TCommonStringRecordList Lines;
    LoadSettingsWithMigration(MakeCommandContext(Window), Lines);
    const LARGE_INTEGER T2 = Now();
    (void)GetActiveFileName(Window);
    (void)FetchSelectedText(Window, GetSelectionLength(Window));
    const LARGE_INTEGER T3 = Now();
    const TFavouritesMenu Menu = BuildFavouritesMenu(Lines, *Lookups);
    const LARGE_INTEGER T4 = Now();
    AppendMenuW(static_cast<HMENU>(Menu.Root()), MF_STRING, 0, L"キャンセル");
    Show.push_back(Command(Stage, [&] {
      POINT At{};
      GetCursorPos(&At);
      TrackPopupMenu(static_cast<HMENU>(Menu.Root()), TPM_RETURNCMD, At.x, At.y, 0, Window,
                     nullptr);
    }));
    Typed.push_back(Command(Stage, [&] {
      (void)platform::TrackPopupTyped(Menu.Root(), platform::TrackReturnCommand, 0, 0, Window);
    }));
    const LARGE_INTEGER T5 = Now();
    Lookups.reset();
    const LARGE_INTEGER T6 = Now();
    (void)RunAnswering<int>(u"", SettingsReadTimeoutMs, [] { return 0; });
    const LARGE_INTEGER T7 = Now();
    (void)GetSaveCopyFolder();
    const LARGE_INTEGER T8 = Now();
    for (int32_t I = 0; I < Lines.Count(); ++I)
      (void)FavouriteEntry(TrimBlanksAndControls(Lines.GetItem(I)));
    const LARGE_INTEGER T9 = Now();
    for (auto [Into, From, To] :
         {std::tuple(&Open, T0, T1), std::tuple(&Settings, T1, T2), std::tuple(&Host, T2, T3),
          std::tuple(&Build, T3, T4), std::tuple(&Close, T5, T6), std::tuple(&Step, T6, T7),
          std::tuple(&Copies, T7, T8), std::tuple(&Parsed, T8, T9)})
      Into->push_back(Milliseconds(From, To));
  }
  char Line[300];
  snprintf(Line, sizeof(Line),
           "threads ready %.2f, settings found and read %.2f, host queries %.2f, build %.2f, "
           "popup shown %.2f (with the typed-key watch %.2f), look-ups closed %.2f; one step "
           "off the thread %.2f, the copy folder asked %.2f, the lines parsed (within build) %.2f",
           Median(Open), Median(Settings), Median(Host), Median(Build), Median(Show), Median(Typed),
           Median(Close), Median(Step), Median(Copies), Median(Parsed));
  return Line;
}

bool Mapped(HMODULE Module) {
  wchar_t Name[MAX_PATH];
  return GetModuleFileNameW(Module, Name, MAX_PATH) != 0;
}

void Latency(Context& Ctx) {
  FavouritesStage Stage(Ctx, L"latency");
  CreateDirectoryW(L"C:\\MgBench", nullptr);
  for (int I = 0; I < 10000; I += 2) {
    const std::wstring Folder = L"C:\\MgBench\\" + std::to_wstring(I / 100);
    if (I % 100 == 0)
      CreateDirectoryW(Folder.c_str(), nullptr);
    const std::wstring File = Folder + L"\\" + std::to_wstring(I) + L".txt";
    if (!FileExistsW(File))
      WriteBytes(File, "x");
  }
  CreateDirectoryW(SlowShareFolder, nullptr);
  for (int I = 0; I < 10; I += 2)
    WriteBytes(std::wstring(SlowShareFolder) + L"\\" + std::to_wstring(I) + L".txt", "x");
  Print("favourites                 lines   command ms (OnCommand -> menu shown)   worst ms   "
        "bare ms   ratio   floor ms   build only ms   wrong states");
  struct Row {
    const char* Name;
    std::wstring Text;
    DWORD DelayMs = SlowShareDelayMs;
    int Runs = 7;
    bool Checked = false;         // the states counted
    const wchar_t* Stalled = L""; // commands in a row while this root blocks
  };
  const Row Rows[] = {
      {"0", Favourites(0, 0)},
      {"100", Favourites(100, 0)},
      {"1000", Favourites(1000, 0)},
      {"10000", Favourites(10000, 0)},
      {"1000 + 10 slow", Favourites(1000, 10)},
      {"100 healthy share", ThreeKinds(SlowShareRoot, 100), HealthyShareDelayMs, 7, true},
      {"1000 + 10 stalled, x4", ThreeKinds(SlowDriveRoot, 10) + Favourites(1000, 0),
       StalledDriveDelayMs, 4, true, SlowDriveRoot},
      {"100 on a 15 ms share", ThreeKinds(SlowShareRoot, 100), FarShareDelayMs, 7, true},
      {"1000 + 10 stalled dir", ThreeKinds(SlowFolderRoot, 10) + Favourites(1000, 0),
       StalledDriveDelayMs, 4, true, SlowFolderRoot},
  };
  std::string CallsPerLookUp;
  for (const Row& R : Rows) {
    // The plug-in's look-ups and this program's own (the floor, the build) meet the same share.
    Check(InterposeSlowShare(Stage.Plug.Module(), R.DelayMs) &&
              InterposeSlowShare(GetModuleHandleW(nullptr), R.DelayMs),
          "the slow share is in place");
    Stage.WriteSettings(R.Text);
    const std::wstring Settings = Stage.SettingsFile();
    TCommonStringRecordList Lines;
    Lines.SetText(
        DecodeAnsiText(LoadAnsiStringFromFile(std::u16string(Settings.begin(), Settings.end()))));
    const bool Slow = R.Text.find(SlowShareRoot) != std::wstring::npos && !R.Checked;
    std::vector<double> CommandTimes, BareTimes, FloorTimes, Build;
    int Wrong = 0, Calls = 0;
    std::string WrongEach; // stalled rows: each command's
    for (int Run = 0; Run < R.Runs; ++Run) {
      // Each command finds the share as a user pressing again after a while would: the
      // look-ups of the one before have answered; the stalled row's come one after another.
      while (SlowLookupsAnswered() != SlowLookupsBegun() && (Run == 0 || !*R.Stalled))
        Sleep(20);
      std::string Tree;
      const int Begun = SlowLookupsBegun();
      CommandTimes.push_back(Command(Stage, Stage.Plug, R.Checked ? &Tree : nullptr));
      Calls += SlowLookupsBegun() - Begun;
      BareTimes.push_back(Command(Stage, [&] { BareMenu(Stage.Window.Handle(), Settings); }));
      if (R.Checked) {
        const int WrongHere = WrongStates(Lines, Tree, R.Stalled);
        Wrong = std::max(Wrong, WrongHere);
        WrongEach += (Run > 0 ? "/" : "") + std::to_string(WrongHere);
      }

      if (!*R.Stalled && (!Slow || Run == 0)) { // once over the share: it takes seconds
        const LARGE_INTEGER FloorStart = Now();
        Floor(Settings);
        FloorTimes.push_back(Milliseconds(FloorStart, Now()));
      }

      // The same lines through the menu builder of this program's own copy of the code.
      const LARGE_INTEGER BuildStart = Now();
      if (!*R.Stalled) {
        TTargetLookups Lookups(LookupClock::now() + LookupDeadline);
        const TFavouritesMenu Menu = BuildFavouritesMenu(Lines, Lookups);
      }
      Build.push_back(Milliseconds(BuildStart, Now()));
    }
    const double C = Median(CommandTimes);
    const double Worst = *std::max_element(CommandTimes.begin(), CommandTimes.end());
    const double Bare = Median(BareTimes);
    char Line[200];
    if (FloorTimes.empty())
      snprintf(Line, sizeof(Line),
               "%-22s  %6d   %36.1f   %8.1f   %7.1f   %5.2f   %8s   %13s   %12s", R.Name,
               Lines.Count(), C, Worst, Bare, C / Bare, "-", "-", WrongEach.c_str());
    else
      snprintf(Line, sizeof(Line),
               "%-22s  %6d   %36.1f   %8.1f   %7.1f   %5.2f   %8.1f   %13.1f   %12s", R.Name,
               Lines.Count(), C, Worst, Bare, C / Bare, Median(FloorTimes), Median(Build),
               R.Checked ? std::to_string(Wrong).c_str() : "-");
    Print(Line);
    if (!R.Checked && !Slow)
      Print(std::string("  phases: ") + Phases(Stage, R.Runs));
    if (R.DelayMs == FarShareDelayMs) {
      char Cost[120];
      snprintf(Cost, sizeof(Cost), "%.2f calls to the share a look-up (%d in %d commands)",
               static_cast<double>(Calls) / (R.Runs * Lines.Count()), Calls, R.Runs);
      CallsPerLookUp = Cost;
    }
  }
  Print("(0 favourites: the fixed cost of a command: finding, checking and reading the settings "
        "file, the host queries and Wine showing the popup; bare: the same file read and shown "
        "as a plain popup, no look-ups, locks or threads, and ratio the command's to it; floor: "
        "the file read and its paths looked up one by one; slow: a share answering each look-up "
        "after 2 s; healthy share: 5 ms a look-up, a third each files, missing files, folders; "
        "stalled: a drive answering after 3 s, four commands in a row, its states not counted; "
        "15 ms share: as healthy, 15 ms a look-up (a VPN); stalled dir: as stalled, a folder on "
        "C: (a link to a server that is gone); wrong states: the most in one menu, for the "
        "stalled rows each of the four menus)");
  Print("15 ms share: " + CallsPerLookUp);

  // How long the DLL stays mapped after FreeLibrary once a command is over and no look-up
  // blocks: the first load is the stage's own, the others fresh loads of the same file.
  while (SlowLookupsAnswered() != SlowLookupsBegun())
    Sleep(20);
  Stage.WriteSettings(Favourites(1000, 0));
  std::vector<double> Unmapped;
  for (int Run = 0; Run < 7; ++Run) {
    PlugIn Fresh(Ctx.PlugInPath);
    PlugIn& Plug = Run == 0 ? Stage.Plug : Fresh;
    if (Run == 0)
      Fresh.Unload();
    (void)Command(Stage, Plug);
    const HMODULE Module = Plug.Module();
    const LARGE_INTEGER Freed = Now();
    Plug.Unload();
    while (Mapped(Module) && Milliseconds(Freed, Now()) < 10000)
      Sleep(1);
    Unmapped.push_back(Milliseconds(Freed, Now()));
  }
  char Line[200];
  snprintf(Line, sizeof(Line),
           "FreeLibrary -> DLL unmapped, no look-up blocking: median %.1f ms, "
           "worst %.1f ms of 7",
           Median(Unmapped), *std::max_element(Unmapped.begin(), Unmapped.end()));
  Print(Line);
  Check(true, "measured");
}

// Registered by hand, not with MARIGOLD_HOST_SCENARIO, so that the test run leaves it out.
const ScenarioRegistration LatencyRegistration{"favourites-latency", &Latency};

} // namespace
