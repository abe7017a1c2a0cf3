#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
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
inline constexpr std::size_t kGestures = 5;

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

// A BoxDriver over a toolkit's own driver, whose Then takes an action on the toolkit's box and
// which counts what was unexpected and what is left as this does. The toolkit gives its actions
// for the gestures, in their order, and what it saw.
template <typename Native>
class BoxDriverOver : public BoxDriver {
 public:
  using Action = typename Native::Action;

  explicit BoxDriverOver(std::array<Action, kGestures> actions) : actions_(std::move(actions)) {}

  void Then(Gesture gesture, std::function<void()> whileUp) override {
    native_.Then([action = actions_[static_cast<std::size_t>(gesture)],
                  whileUp = std::move(whileUp)](auto box) {
      if (whileUp) whileUp();
      action(box);
    });
  }
  int Unexpected() const override { return native_.Unexpected(); }
  bool AllUsed() const override { return native_.AllUsed(); }

 protected:
  Native native_;

 private:
  std::array<Action, kGestures> actions_;
};

// The toolkit's driver, one source per toolkit.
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
