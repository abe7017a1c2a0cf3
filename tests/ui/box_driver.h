#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/box_content.h"

// The boxes as a person meets them, the same for every toolkit: the tests of the boxes and of the
// error report are written once over this, and each toolkit's tests implement it
// (tests/ui/qt/, tests/ui/windows/).
namespace tonquil::test {

// What a test saw of one box, as its toolkit shows it.
struct SeenBox {
  std::string caption;
  std::string text;  // its lines joined by "\n"
  std::vector<std::string> buttons;
  int defaultButton = -1;
  std::optional<BoxIcon> icon;  // none when it shows none of the boxes' icons
  bool fixedSize = false;
  bool centred = false;  // on the primary screen
};

// What a person does to the box that is up.
enum class Gesture { Enter, Escape, CloseBox, ClickFirst, ClickSecond };

// Plays the user: each box that comes up is looked at and handed to the next queued gesture,
// which must dismiss it. A box with no gesture left is dismissed with Escape and counted as
// unexpected. It watches from its creation to its end.
class BoxDriver {
 public:
  virtual ~BoxDriver() = default;

  // `whileUp` runs once the box has been looked at, before the gesture.
  virtual void Then(Gesture gesture, std::function<void()> whileUp = {}) = 0;
  virtual std::vector<SeenBox> Seen() const = 0;
  virtual int Unexpected() const = 0;
  virtual bool AllUsed() const = 0;
};

// The toolkit's part, one source per toolkit.
std::unique_ptr<BoxDriver> StartBoxDriver();

// A window of the program that holds the mouse, as a button does while it is held down; it goes
// with its holder.
class HeldMouse {
 public:
  virtual ~HeldMouse() = default;
};
std::unique_ptr<HeldMouse> HoldMouseInAWindow();
// Whether any window of the program holds the mouse.
bool MouseHeld();

// Queues `call` behind the events already waiting, for the event loop to make.
void PostToEventLoop(std::function<void()> call);

// What EndProgram does under test: it throws this instead of ending the process.
struct ProgramEnded : std::runtime_error {
  explicit ProgramEnded(int code) : std::runtime_error("program ended"), exitCode(code) {}
  int exitCode;
};
void ThrowProgramEnded(int exitCode);

}  // namespace tonquil::test
