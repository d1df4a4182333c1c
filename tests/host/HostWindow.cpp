/*
 * Runs a real top-level Win32 window that answers the five host message numbers from Answers and
 * appends a RecordedMessage to Messages for each one. Procedure finds its EditorWindow through
 * GWLP_USERDATA, which is stored from the create parameter at WM_NCCREATE. Any other message goes
 * first to the OtherMessages hook, and on no result to DefWindowProcW. MenuDismisser sets that
 * hook for its lifetime, closing popup menus at their idles, so it must be destroyed before the
 * window. TempFolder makes a per-process folder under the temporary path and empties and removes
 * it on destruction.
 */
#include "HostWindow.h"

#include "Checks.h"

#include "plugin/plugin.h"

#include <algorithm>

using namespace marigold::plugin;

namespace host {
namespace {

constexpr wchar_t WindowClass[] = L"MarigoldStandInEditor";

// The plug-in may only promise what it offers; reading further is what this check is for.
bool AllZero(const char16_t* Buffer, size_t Count) {
  // A Count of zero gives true; each unit up to Count is read, so the buffer must hold Count
  // units.
  for (size_t I = 0; I < Count; ++I)
    if (Buffer[I] != 0)
      return false;
  return true;
}

} // namespace

EditorWindow::EditorWindow() {
  // The function-local static registers the class once per process; every later EditorWindow
  // reuses it, and a failed registration leaves 0 for all of them.
  static const ATOM Registered = [] {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof(Class);
    Class.lpfnWndProc = &EditorWindow::Procedure;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    Class.lpszClassName = WindowClass;
    return RegisterClassExW(&Class);
  }();
  Check(Registered != 0, "the window class registers");
  // Passing this as the create parameter lets Procedure store it at WM_NCCREATE; messages sent
  // before that find no Self and go to DefWindowProcW.
  FWindow = CreateWindowExW(0, WindowClass, L"Stand-in editor", WS_OVERLAPPEDWINDOW, 100, 100, 640,
                            480, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  Check(FWindow != nullptr, "the host window is created");
  ShowWindow(FWindow, SW_SHOW);
  UpdateWindow(FWindow);
  // Drains whatever showing and painting posted, so a scenario starts on an empty queue.
  PumpMessages();
}

EditorWindow::~EditorWindow() {
  if (FWindow)
    DestroyWindow(FWindow);
}

// Copies the matching records in arrival order; the result is empty when none arrived.
std::vector<RecordedMessage> EditorWindow::Of(UINT Message) const {
  std::vector<RecordedMessage> Result;
  for (const auto& M : Messages)
    if (M.Message == Message)
      Result.push_back(M);
  return Result;
}

LRESULT CALLBACK EditorWindow::Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == WM_NCCREATE) {
    auto* Create = reinterpret_cast<CREATESTRUCTW*>(LParam);
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Create->lpCreateParams));
  }
  auto* Self = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
  if (Self) {
    switch (Message) {
    case HostMessageEventValue:
    case HostMessageCaretPosition:
    case HostMessageSelectedText:
    case HostMessageActiveFile:
    case HostMessageSetting:
      // Host messages never reach OtherMessages or DefWindowProcW.
      return Self->HostMessage(Message, WParam, LParam);
    default:
      // A hook answering nullopt lets the message fall through to DefWindowProcW.
      if (Self->OtherMessages)
        if (auto Result = Self->OtherMessages(Window, Message, WParam, LParam))
          return *Result;
    }
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

LRESULT EditorWindow::HostMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  RecordedMessage R;
  R.Message = Message;
  R.WParam = WParam;
  R.LParam = LParam;
  LRESULT Result = 0;
  switch (Message) {
  case HostMessageCaretPosition:
    // A null LParam is still recorded, with nothing written.
    if (LParam)
      *reinterpret_cast<TCaretPosition*>(LParam) = {Answers.CaretColumn, Answers.CaretLine};
    break;
  case HostMessageSelectedText:
    // Both zero asks for the length: with no SelectionCount set, a Selection of u"abc" answers 3.
    if (WParam == 0 && LParam == 0) {
      Result = Answers.SelectionCount.value_or(static_cast<intptr_t>(Answers.Selection.size()));
    } else if (LParam) {
      auto* Buffer = reinterpret_cast<char16_t*>(LParam);
      // The zero check runs before the copy, so it sees the buffer as offered. The copy writes at
      // most WParam units and no terminator: WParam 2 with u"abc" writes "ab"; the result stays 0.
      R.BufferZeroed = AllZero(Buffer, WParam + 1);
      Answers.Selection.copy(Buffer, std::min<size_t>(WParam, Answers.Selection.size()));
    }
    break;
  case HostMessageActiveFile:
    if (LParam) {
      auto* Buffer = reinterpret_cast<char16_t*>(LParam);
      // The check spans ActiveFileNameCapacity + 1 units whatever WParam says, while the copy is
      // bounded by WParam.
      R.BufferZeroed = AllZero(Buffer, ActiveFileNameCapacity + 1);
      Answers.FileName.copy(Buffer, std::min<size_t>(WParam, Answers.FileName.size()));
    }
    break;
  case HostMessageSetting:
    if (LParam) {
      const auto& Query = *reinterpret_cast<const THostSettingQuery*>(LParam);
      R.Size = Query.Size;
      R.Context = Query.Context;
      R.Index = Query.Index;
      R.Kind = Query.Kind;
      R.Option = Query.Option;
      // A null name is recorded as empty.
      R.Name = Query.Name ? Query.Name : u"";
      R.Count = Query.BufferSize ? *Query.BufferSize : 0;
      // BufferSize is read as bytes by default: 520 gives 260 char16_t units, or 520 with
      // SettingSizeInCharacters.
      const size_t Units = Answers.SettingSizeInCharacters ? R.Count : R.Count / 2;
      R.BufferZeroed = Query.Buffer && AllZero(Query.Buffer, Units + 1);
      // Units > 0 keeps Units - 1 from wrapping; one unit is kept for the terminator: 260 units
      // and a 300-character folder copy 259 and put 0 at index 259. Only then is 1 answered.
      if (Answers.PlugInsFolder && Query.Buffer && Units > 0) {
        const size_t N = std::min(Units - 1, Answers.PlugInsFolder->size());
        Answers.PlugInsFolder->copy(Query.Buffer, N);
        Query.Buffer[N] = 0;
        Result = 1;
      }
    }
    break;
  default:
    break;
  }
  Messages.push_back(std::move(R));
  return Result;
}

void PumpMessages() {
  MSG Msg;
  // PeekMessageW returns at once on an empty queue, so this never blocks; messages posted while
  // dispatching are drained too.
  while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
}

TempFolder::TempFolder() {
  wchar_t Base[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, Base);
  // A directory that already exists makes CreateDirectoryW fail, so the next attempt number is
  // tried, up to 100.
  for (unsigned Attempt = 0; FPath.empty() && Attempt < 100; ++Attempt) {
    std::wstring Candidate = std::wstring(Base) + L"MarigoldHost-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(Attempt);
    if (CreateDirectoryW(Candidate.c_str(), nullptr))
      FPath = Candidate;
  }
  Check(!FPath.empty(), "a temporary folder is created");
}

TempFolder::~TempFolder() {
  if (FPath.empty())
    return;
  WIN32_FIND_DATAW Found;
  HANDLE Find = FindFirstFileW((FPath + L"\\*").c_str(), &Found);
  if (Find != INVALID_HANDLE_VALUE) {
    do {
      // Only files directly inside are deleted; entries with the directory attribute, "." and ".."
      // among them, are skipped, and RemoveDirectoryW fails if a subfolder remains.
      if (!(Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        DeleteFileW((FPath + L"\\" + Found.cFileName).c_str());
    } while (FindNextFileW(Find, &Found));
    FindClose(Find);
  }
  RemoveDirectoryW(FPath.c_str());
}

MenuDismisser::~MenuDismisser() {
  // The hook captures this, so it must not stay installed past this object.
  Window.OtherMessages = nullptr;
}

MenuDismisser::MenuDismisser(EditorWindow& Host) : Window(Host) {
  // Replaces whatever hook the window had.
  Window.OtherMessages = [this](HWND, UINT Message, WPARAM WParam,
                                LPARAM) -> std::optional<LRESULT> {
    // Captions are taken only from the first popup initialised before any dismissal.
    if (Message == WM_INITMENUPOPUP && Dismissed == 0 && RootCaptions.empty()) {
      const auto Menu = reinterpret_cast<HMENU>(WParam);
      for (int I = 0; I < GetMenuItemCount(Menu); ++I) {
        wchar_t Caption[256] = {};
        // The zero-filled buffer leaves a separator's caption empty; longer captions are cut to
        // 255 units.
        GetMenuStringW(Menu, static_cast<UINT>(I), Caption, 256, MF_BYPOSITION);
        RootCaptions.emplace_back(Caption);
      }
    }
    if (Message == WM_ENTERIDLE && WParam == MSGF_MENU) {
      // Counts idles answered, each followed by EndMenu.
      ++Dismissed;
      EndMenu();
      return 0;
    }
    return std::nullopt;
  };
}

} // namespace host
