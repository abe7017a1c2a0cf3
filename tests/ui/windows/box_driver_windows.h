#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui/box_driver.h"

// What a test saw of one box, read from the system's own view of its window.
struct SeenWindowsBox {
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;
  int defaultButton = -1;  // by the dialog's default id
  int focusedButton = -1;
  HICON icon = nullptr;
  HWND owner = nullptr;
  bool resizable = true;
  bool closeBoxEnabled = false;
  bool centred = false;
};

// Plays the user on Win32 from a timer of the thread that shows the boxes: each box that comes up
// is handed to the next queued action, which must dismiss it. A box with no action left is
// dismissed with Escape and counted as unexpected.
class WindowsBoxDriver {
 public:
  using Action = std::function<void(HWND box)>;

  WindowsBoxDriver();
  ~WindowsBoxDriver();
  WindowsBoxDriver(const WindowsBoxDriver&) = delete;
  WindowsBoxDriver& operator=(const WindowsBoxDriver&) = delete;

  void Then(Action action) { actions_.push_back(std::move(action)); }
  const std::vector<SeenWindowsBox>& Seen() const { return seen_; }
  int Unexpected() const { return unexpected_; }
  bool AllUsed() const { return actions_.empty(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void Poll();

  UINT_PTR timer_;
  std::vector<Action> actions_;
  std::vector<SeenWindowsBox> seen_;
  HWND current_ = nullptr;
  int unexpected_ = 0;
};

// What a user does to a box: the messages that the keyboard, the mouse and the title bar send.
WindowsBoxDriver::Action PressKey(WORD virtualKey);
WindowsBoxDriver::Action ClickButton(int index);
WindowsBoxDriver::Action CloseBox();
WindowsBoxDriver::Action AltF4();

using tonquil::test::ProgramEnded;
using tonquil::test::ThrowProgramEnded;
