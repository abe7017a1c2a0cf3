#pragma once

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// What a test saw of one box, read from the system's own view of its window.
struct SeenBox {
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

// Plays the user from a timer of the thread that shows the boxes: each box that comes up is
// handed to the next queued action, which must dismiss it. A box with no action left is
// dismissed with Escape and counted as unexpected.
class BoxDriver {
 public:
  using Action = std::function<void(HWND box)>;

  BoxDriver();
  ~BoxDriver();
  BoxDriver(const BoxDriver&) = delete;
  BoxDriver& operator=(const BoxDriver&) = delete;

  void Then(Action action) { actions_.push_back(std::move(action)); }
  const std::vector<SeenBox>& Seen() const { return seen_; }
  int Unexpected() const { return unexpected_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void Poll();

  UINT_PTR timer_;
  std::vector<Action> actions_;
  std::vector<SeenBox> seen_;
  HWND current_ = nullptr;
  int unexpected_ = 0;
};

// What a user does to a box: the messages that the keyboard, the mouse and the title bar send.
BoxDriver::Action PressKey(WORD virtualKey);
BoxDriver::Action ClickButton(int index);
BoxDriver::Action CloseBox();
BoxDriver::Action AltF4();

// What EndProgram does under test: it throws this instead of ending the process.
struct ProgramEnded : std::runtime_error {
  explicit ProgramEnded(int code) : std::runtime_error("program ended"), exitCode(code) {}
  int exitCode;
};
void ThrowProgramEnded(int exitCode);
