#pragma once

#include <string>
#include <vector>

namespace tonquil {

enum class BoxIcon { Information, Question, Error };

// The answers a box can give, by button index; kNoAnswer when dismissed without one.
inline constexpr int kNoAnswer = -1;

// What a box shows and how it answers, the same for every toolkit. Texts are UTF-8.
struct BoxContent {
  std::string caption;
  std::string text;  // a carriage return starts a new line
  BoxIcon icon = BoxIcon::Information;
  std::vector<std::string> buttons;
  int defaultButton = 0;
  int escapeAnswer = 0;
  int closeAnswer = kNoAnswer;  // what the title-bar close box stands for
  std::string role;             // the X11 window role, so a driver can tell the boxes apart
};

// Shows a modal, fixed-size box centred on the primary screen and waits; returns the index of
// the button chosen, or the box's answer for Escape or the close box. One per toolkit.
int RunBox(const BoxContent& content);

// Lets a test answer the message boxes without a toolkit: `handler` stands in for RunBox until
// it is set back to nullptr.
using BoxHandler = int (*)(const BoxContent& content);
void SetBoxHandler(BoxHandler handler);

}  // namespace tonquil
