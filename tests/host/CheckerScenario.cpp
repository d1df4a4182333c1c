// marigold-check beside the stand-in editor: on one settings file, the tree it prints is the
// favourites part of the menu the real plug-in shows, entry for entry.

#include "FavouritesSupport.h"

using namespace host;

namespace {

const wchar_t* const CheckedSettings = L"よく使う\r\n"
                                       L"\tメモ\tC:\\Work\\notes.txt\r\n"
                                       L"\tC:\\Work\r\n"
                                       L"\t-\r\n"
                                       L"\t消えた\tC:\\Work\\missing.txt /l 3\r\n"
                                       L"A\r\n"
                                       L"\t\t\tX\r\n"
                                       L"a\tb\tc\r\n"
                                       L"\r\n"
                                       L"relative\\todo.txt\r\n"
                                       L"Docs\tC:\\Work\r\n"
                                       L"\tC&D\tC:\\Work\\notes.txt\r\n"
                                       L"-\r\n";

// The checker's output, run with its standard output and error in a file.
std::string RunChecker(const std::wstring& Checker, const std::wstring& Arguments,
                       const std::wstring& OutputFile, DWORD& ExitCode) {
  SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
  HANDLE Output = CreateFileW(OutputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &Inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdOutput = Output;
  Startup.hStdError = Output;
  PROCESS_INFORMATION Process{};
  std::wstring CommandLine = L"\"" + Checker + L"\" " + Arguments;
  ExitCode = 999;
  if (CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &Startup, &Process)) {
    WaitForSingleObject(Process.hProcess, 60000);
    GetExitCodeProcess(Process.hProcess, &ExitCode);
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
  }
  CloseHandle(Output);
  return ReadBytes(OutputFile);
}

// The indented lines after the checker's heading: its drawing of the menu.
std::string CheckerTree(const std::string& Output) {
  std::string Tree;
  size_t Start = Output.find('\n');
  while (Start != std::string::npos && Output.compare(Start + 1, 2, "  ") == 0) {
    const size_t End = Output.find('\n', Start + 1);
    Tree += Output.substr(Start + 3, End - Start - 3) + "\n";
    Start = End;
  }
  return Tree;
}

// Menu text (UTF-8) as Windows draws it: "&&" is one "&", and the character after a lone "&" is
// underlined, which the checker writes as U+0332 behind it.
std::string Drawn(const std::string& MenuText) {
  std::string Out;
  for (size_t I = 0; I < MenuText.size(); ++I) {
    if (MenuText[I] != '&' || I + 1 == MenuText.size()) {
      Out += MenuText[I];
    } else if (MenuText[++I] == '&') {
      Out += '&';
    } else {
      size_t End = I + 1; // the whole UTF-8 sequence of the key
      while (End < MenuText.size() && (MenuText[End] & 0xC0) == 0x80)
        ++End;
      Out += MenuText.substr(I, End - I) + "\u0332";
      I = End - 1;
    }
  }
  return Out;
}

} // namespace

MARIGOLD_HOST_SCENARIO("checker-tree", CheckerTree) {
  FavouritesStage Stage(Ctx, L"checker");
  Stage.WriteSettings(CheckedSettings);
  MenuDriver Driver(Stage.Window);
  Driver.ClickOutside();
  Stage.Run(Driver, {380, 160});
  // The favourites end where the fixed tail begins: a separator, then 登録.
  const std::string Menu = ReadableTree(Driver.Tree);
  const size_t Tail = Menu.find("-\n登録 >");
  Check(Tail != std::string::npos, "the menu has its fixed tail");
  const std::string Favourites = Menu.substr(0, Tail);

  const std::wstring Own = OwnExecutable();
  const std::wstring Checker = Own.substr(0, Own.rfind(L'\\') + 1) + L"marigold-check.exe";
  DWORD ExitCode = 0;
  const std::string Output =
      RunChecker(Checker, L"--lines --lang en \"" + Stage.SettingsFile() + L"\"",
                 Stage.Folder() + L"\\check.txt", ExitCode);
  Print("marigold-check on the settings file:");
  Print(Output.substr(0, Output.empty() ? 0 : Output.size() - 1));
  CheckEqual(ExitCode, DWORD{1}, "the checker warns and exits with 1");
  CheckEqual(CheckerTree(Output), Drawn(Favourites), "the checker draws the plug-in's menu");
  const std::string File = Utf8(Stage.SettingsFile());
  for (const char* Line : {":5: warning:", ":7: warning:", ":8: warning:", ":9: note:",
                           ":10: warning:", ":11: warning:"})
    Check(Output.find(File + Line) != std::string::npos,
          std::string("the checker reports ") + Line);
}

namespace {

// The text of the console the process is attached to, row after row, blanks at row ends cut.
std::wstring ConsoleText() {
  const HANDLE Output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  std::wstring Text;
  CONSOLE_SCREEN_BUFFER_INFO Info{};
  if (Output != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(Output, &Info)) {
    std::wstring Row(static_cast<size_t>(Info.dwSize.X), L' ');
    for (SHORT Y = 0; Y <= Info.dwCursorPosition.Y; ++Y) {
      DWORD Read = 0;
      ReadConsoleOutputCharacterW(Output, Row.data(), static_cast<DWORD>(Row.size()), {0, Y},
                                  &Read);
      const std::wstring Line = Row.substr(0, Read);
      Text += Line.substr(0, Line.find_last_not_of(L' ') + 1) + L"\n";
    }
  }
  if (Output != INVALID_HANDLE_VALUE)
    CloseHandle(Output);
  return Text;
}

void PressKey() {
  const HANDLE Input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  INPUT_RECORD Keys[2]{};
  for (int I = 0; I < 2; ++I) {
    Keys[I].EventType = KEY_EVENT;
    Keys[I].Event.KeyEvent.bKeyDown = I == 0;
    Keys[I].Event.KeyEvent.wRepeatCount = 1;
    Keys[I].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
    Keys[I].Event.KeyEvent.uChar.UnicodeChar = L' ';
  }
  DWORD Written = 0;
  Check(Input != INVALID_HANDLE_VALUE && WriteConsoleInputW(Input, Keys, 2, &Written),
        "a key reaches the checker's console");
  if (Input != INVALID_HANDLE_VALUE)
    CloseHandle(Input);
}

// How the checker's own window went: its text while it waited for a key (empty when it never
// did), whether it stayed open without one, and its exit status once a key closed it.
struct OwnWindowRun {
  std::wstring Screen;
  bool Waited = false, StayedOpen = false, Closed = false;
  DWORD ExitCode = 999;
};

// Starts CommandLine in a console of its own, as Explorer does. The test reads that console by
// attaching to it, and an attached process is one more in the console's list: it first lets the
// checker start for FirstLook ms, so that the checker counts its console's processes alone.
OwnWindowRun RunInOwnWindow(std::wstring CommandLine, const std::wstring& Folder, DWORD FirstLook) {
  OwnWindowRun Run;
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESHOWWINDOW;
  Startup.wShowWindow = SW_SHOWMINNOACTIVE;
  PROCESS_INFORMATION Process{};
  if (!CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                      nullptr, Folder.c_str(), &Startup, &Process))
    return Run;
  // The standard handles are the test log's: attaching to another console must not take them.
  const HANDLE Saved[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                          GetStdHandle(STD_ERROR_HANDLE)};
  const auto Detach = [&Saved] {
    FreeConsole();
    SetStdHandle(STD_INPUT_HANDLE, Saved[0]);
    SetStdHandle(STD_OUTPUT_HANDLE, Saved[1]);
    SetStdHandle(STD_ERROR_HANDLE, Saved[2]);
  };
  Sleep(FirstLook);
  for (int Try = 0; Try < 200 && !Run.Waited; ++Try, Sleep(50)) {
    if (WaitForSingleObject(Process.hProcess, 0) == WAIT_OBJECT_0)
      break;
    Detach();
    if (AttachConsole(Process.dwProcessId)) {
      Run.Screen = ConsoleText();
      Run.Waited = Run.Screen.find(L"Press any key to close this window.") != std::wstring::npos;
      if (Run.Waited) {
        // Still there a while after its report: it waits for the key, not for time.
        Sleep(500);
        Run.StayedOpen = WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT;
        PressKey();
      }
    }
    Detach();
  }
  Run.Closed = WaitForSingleObject(Process.hProcess, 10000) == WAIT_OBJECT_0;
  if (!Run.Closed)
    TerminateProcess(Process.hProcess, 9);
  GetExitCodeProcess(Process.hProcess, &Run.ExitCode);
  CloseHandle(Process.hProcess);
  CloseHandle(Process.hThread);
  return Run;
}

} // namespace

// The checker as Explorer starts it: a console of its own, for a file dropped on it or, with no
// file, for the settings file beside it. The report stays on screen until a key is pressed.
MARIGOLD_HOST_SCENARIO("checker-window", CheckerWindow) {
  FavouritesStage Stage(Ctx, L"checker-window");
  const std::wstring Own = OwnExecutable();
  const std::wstring Checker = Stage.Folder() + L"\\marigold-check.exe";
  Check(CopyFileW((Own.substr(0, Own.rfind(L'\\') + 1) + L"marigold-check.exe").c_str(),
                  Checker.c_str(), FALSE),
        "the checker is copied beside the stage");
  CreateDirectoryW((Stage.Folder() + L"\\PlugIns").c_str(), nullptr);
  Stage.WriteSettings(L"Dropped\tC:\\MgE2E\\checker-window\\gone.txt\r\n");
  WriteBytes(Stage.Folder() + L"\\PlugIns\\Marigolds_Setting.txt",
             "Beside\tC:\\MgE2E\\checker-window\\gone.txt\r\n");
  const struct {
    const wchar_t* How;
    std::wstring Arguments;
    const wchar_t* Shown; // what the report's menu shows
  } Starts[] = {{L"a file dropped on it", L" \"" + Stage.SettingsFile() + L"\"", L"Dropped #1"},
                {L"a double-click", L"", L"Beside #1"}};
  for (const auto& S : Starts) {
    const std::string How = Utf8(S.How);
    OwnWindowRun Run;
    // A slow start may still be counting its console's processes at the first look: look later.
    for (const DWORD FirstLook : {300, 1500, 5000}) {
      Run = RunInOwnWindow(L"\"" + Checker + L"\" --lang en" + S.Arguments, Stage.Folder(),
                           FirstLook);
      if (Run.Waited)
        break;
    }
    Print(How + ", the checker's window:\n" + Utf8(Run.Screen));
    Check(Run.Waited, How + ": the report ends with the prompt for a key");
    Check(Run.StayedOpen, How + ": the window stays open after the report");
    Check(Run.Screen.find(S.Shown) != std::wstring::npos, How + ": the right file is checked");
    Check(Run.Screen.find(L"gone.txt does not exist") != std::wstring::npos,
          How + ": the report is on screen");
    Check(Run.Closed, How + ": a key closes the window");
    CheckEqual(Run.ExitCode, DWORD{1}, How + ": the exit status is the report's");
  }
}
