#pragma once

// Drives the plug-in's finder box while it runs its own modal loop: a thread timer looks for the
// box among this thread's windows and, once it is shown, takes the plan's steps one per tick
// with real keyboard and mouse input.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace host {

class FinderDriver {
public:
  FinderDriver();
  ~FinderDriver();
  FinderDriver(const FinderDriver&) = delete;
  FinderDriver& operator=(const FinderDriver&) = delete;

  FinderDriver& Type(std::wstring Text);
  FinderDriver& Key(WORD VirtualKey);
  // Records the field's text and the list's rows (Field, Rows, Selected).
  FinderDriver& Read();
  // A click at Point, outside the box.
  FinderDriver& ClickOutside(POINT Point);
  FinderDriver& Then(std::function<void()> Action);

  bool Shown = false;
  RECT BoxWindow{};
  std::wstring Field;
  std::vector<std::wstring> Rows;
  int Selected = -1;
  bool Completed = false; // every step was taken
  bool Closed = false;    // the box went away after the last step
  std::string Failure;

private:
  struct Step {
    enum Kind { TypeText, PressKey, ReadBox, ClickElsewhere, Action } What;
    std::wstring Text;
    WORD VirtualKey = 0;
    std::function<void()> Run;
    POINT At{};
  };
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void OnTick();

  std::vector<Step> FSteps;
  size_t FNext = 0;
  UINT_PTR FTimer = 0;
  ULONGLONG FStarted = 0;
  ULONGLONG FLastStep = 0;
};

// The finder box of this thread, if one is shown.
HWND FindFinderBox();

} // namespace host
