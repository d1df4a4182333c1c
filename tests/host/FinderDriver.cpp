/*
 * Carries out a FinderDriver's recorded steps against the finder box from a thread timer that
 * fires every 100 ms while the box runs its own message loop. The builder methods only append
 * steps, and the static Tick forwards to the single driver held in Current, so only the most
 * recently constructed driver is served and it must outlive the loop it drives. Each tick looks
 * for the box among this thread's visible windows by class name, notes when it first appears, and
 * takes at most one step once 300 ms have passed since the last one. It records the first failure:
 * no box within 10 s, the box closing early, or the box left open 3 s after the last step.
 */
#include "FinderDriver.h"

#include "MenuDriver.h"

#include "base/WideText.h"
#include "platform/Finder.h"

namespace host {

namespace {

FinderDriver* Current = nullptr;

// Returning FALSE stops the enumeration at the first visible window of the finder's class and
// writes it through Found; hidden windows of that class are passed over.
BOOL CALLBACK FindBox(HWND Window, LPARAM Found) {
  wchar_t Class[64]{};
  GetClassNameW(Window, Class, 64);
  if (std::u16string_view(marigold::AsUtf16(Class)) == marigold::platform::FinderClassName &&
      IsWindowVisible(Window)) {
    *reinterpret_cast<HWND*>(Found) = Window;
    return FALSE;
  }
  return TRUE;
}

HWND ChildOfClass(HWND Parent, const wchar_t* Class) {
  return FindWindowExW(Parent, nullptr, Class, nullptr);
}

} // namespace

HWND FindFinderBox() {
  HWND Found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&Found));
  return Found;
}

FinderDriver::FinderDriver() {
  Current = this;
  FStarted = GetTickCount64();
  FTimer = SetTimer(nullptr, 0, 100, &FinderDriver::Tick);
}

FinderDriver::~FinderDriver() {
  KillTimer(nullptr, FTimer);
  Current = nullptr;
}

FinderDriver& FinderDriver::Type(std::wstring Text) {
  FSteps.push_back({Step::TypeText, std::move(Text), 0, {}});
  return *this;
}
FinderDriver& FinderDriver::Key(WORD VirtualKey) {
  FSteps.push_back({Step::PressKey, {}, VirtualKey, {}});
  return *this;
}
FinderDriver& FinderDriver::Read() {
  FSteps.push_back({Step::ReadBox, {}, 0, {}});
  return *this;
}
FinderDriver& FinderDriver::ClickOutside(POINT Point) {
  FSteps.push_back({Step::ClickElsewhere, {}, 0, {}, Point});
  return *this;
}
FinderDriver& FinderDriver::Then(std::function<void()> Action) {
  FSteps.push_back({Step::Action, {}, 0, std::move(Action)});
  return *this;
}

void CALLBACK FinderDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (Current)
    Current->OnTick();
}

void FinderDriver::OnTick() {
  const HWND Box = FindFinderBox();
  const ULONGLONG Now = GetTickCount64();
  // Once a failure is set, every later tick returns here, so the first failure is the one
  // reported.
  if (!Failure.empty())
    return;
  // With the box gone, it counts as closed only when the last step has already been taken; before
  // the box is first shown, the driver keeps waiting until 10 s after construction.
  if (!Box) {
    if (Completed)
      Closed = true;
    else if (!Shown && Now - FStarted > 10000)
      Failure = "no finder box appeared";
    else if (Shown)
      Failure = "the box closed before the plan's end";
    return;
  }
  if (!Shown) {
    Shown = true;
    GetWindowRect(Box, &BoxWindow);
  }
  if (FNext == FSteps.size()) {
    if (Now - FLastStep > 3000) {
      Failure = "the plan ended with the box still open";
      // Esc ends the box's loop so the scenario can return; the failure is set first, so the tick
      // that follows does nothing more.
      PressKey(VK_ESCAPE);
    }
    return;
  }
  // One step per tick, so that what the last one typed has reached the box.
  if (Now - FLastStep < 300)
    return;
  const Step& Next = FSteps[FNext++];
  FLastStep = Now;
  // Completed is set before the step runs, so a box closed by the last step's own key counts as
  // Closed and not as an early close.
  Completed = FNext == FSteps.size();
  switch (Next.What) {
  case Step::TypeText:
    TypeText(Next.Text);
    break;
  case Step::PressKey:
    PressKey(Next.VirtualKey);
    break;
  case Step::ReadBox: {
    const HWND FieldWindow = ChildOfClass(Box, L"Edit");
    const HWND List = ChildOfClass(Box, L"ListBox");
    wchar_t Text[512]{};
    GetWindowTextW(FieldWindow, Text, 512);
    Field = Text;
    Rows.clear();
    const auto Count = SendMessageW(List, LB_GETCOUNT, 0, 0);
    for (LRESULT I = 0; I < Count; ++I) {
      // One unit more than the reported length leaves room for the terminator, and the string is
      // then cut to the count that LB_GETTEXT returns.
      std::wstring Row(static_cast<size_t>(SendMessageW(List, LB_GETTEXTLEN, I, 0)) + 1, L'\0');
      Row.resize(static_cast<size_t>(
          SendMessageW(List, LB_GETTEXT, I, reinterpret_cast<LPARAM>(Row.data()))));
      Rows.push_back(Row);
    }
    // LB_ERR, which is -1, when no row is selected.
    Selected = static_cast<int>(SendMessageW(List, LB_GETCURSEL, 0, 0));
    break;
  }
  case Step::ClickElsewhere:
    ClickAt(Next.At);
    break;
  case Step::Action:
    Next.Run();
    break;
  }
}

} // namespace host
