/*
 * Builds the three boxes' contents and passes each to RunBox, or to a test's handler when one is
 * set. Each box fixes its own buttons, default, Escape and close answers and window role, and its
 * caller gets a plain result instead of a button index.
 */
#include "ui/message_boxes.h"

#include "ui/application_title.h"
#include "ui/box_content.h"

namespace tonquil {
namespace {

BoxHandler gBoxHandler = nullptr;

// While a handler is set, it answers in place of the toolkit and no window appears.
int Show(const BoxContent& content) {
  return gBoxHandler != nullptr ? gBoxHandler(content) : RunBox(content);
}

}  // namespace

void SetBoxHandler(BoxHandler handler) { gBoxHandler = handler; }

void ShowInformation(const std::string& text) {
  Show({.caption = ApplicationTitle(),
        .text = text,
        .icon = BoxIcon::Information,
        .buttons = {"&OK"},
        .defaultButton = 0,
        .escapeAnswer = 0,
        .closeAnswer = 0,
        .role = "information"});
}

Answer AskQuestion(const std::string& text, const std::string& caption) {
  enum { kYes, kNo };
  switch (Show({.caption = caption,
                .text = text,
                .icon = BoxIcon::Question,
                .buttons = {"&Yes", "&No"},
                .defaultButton = kYes,
                .escapeAnswer = kNo,
                .closeAnswer = kNoAnswer,
                .role = "question"})) {
    case kYes:
      return Answer::Yes;
    case kNo:
      return Answer::No;
    // kNoAnswer from the close box, or any index a handler returns beyond the two buttons, ends
    // here.
    default:
      return Answer::None;
  }
}

bool AskToIgnoreError(const std::string& text) {
  enum { kOk, kCancel };
  // Only index 0 is OK; Escape and the close box both give kCancel, so every other answer is
  // false.
  return Show({.caption = ApplicationTitle(),
               .text = text,
               .icon = BoxIcon::Error,
               .buttons = {"&OK", "Cancel"},
               .defaultButton = kOk,
               .escapeAnswer = kCancel,
               .closeAnswer = kCancel,
               .role = "error-report"}) == kOk;
}

}  // namespace tonquil
