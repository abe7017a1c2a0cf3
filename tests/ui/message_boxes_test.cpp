// The three boxes as a person meets them, on every toolkit.
#include "ui/message_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/box_driver.h"
#include "ui/application_title.h"

namespace tonquil::test {
namespace {

enum class Kind { Information, Question, ErrorReport };

// Shows the box of `kind` and turns its answer into text, so one table covers all three.
std::string Show(Kind kind, const std::string& text = {}) {
  // An empty text picks each box's usual text, so the Answers cases need give only a kind and a
  // gesture.
  switch (kind) {
    case Kind::Information:
      ShowInformation(text.empty() ? "Converted successfully" : text);
      return "dismissed";
    case Kind::Question:
      switch (AskQuestion(text.empty() ? "Overwrite the exsiting file?" : text, "Confirmation")) {
        case Answer::Yes:
          return "yes";
        case Answer::No:
          return "no";
        case Answer::None:
          return "none";
      }
      // An Answer outside the three cases leaves the switch and yields "?", which no case expects.
      break;
    case Kind::ErrorReport:
      // The default text uses carriage returns, which the box shows as line breaks.
      return AskToIgnoreError(text.empty() ? "Disk Full.\r\rPress Ok" : text) ? "ok" : "cancel";
  }
  return "?";
}

// Each case shows one box and checks its caption, text, icon and buttons against the
// toolkit-neutral record the driver took.
TEST(MessageBoxes, Appearance) {
  const struct {
    const char* name;
    Kind kind;
    std::string text;
    std::string caption;  // empty: the program's title
    std::string shownText;
    BoxIcon icon;
    std::vector<std::string> buttons;
  } cases[] = {
      {"information",
       Kind::Information,
       "Converted successfully",
       "",
       "Converted successfully",
       BoxIcon::Information,
       {"&OK"}},
      {"question",
       Kind::Question,
       "Overwrite the exsiting file?",
       "Confirmation",
       "Overwrite the exsiting file?",
       BoxIcon::Question,
       {"&Yes", "&No"}},
      // Each carriage return starts a new line.
      {"error report",
       Kind::ErrorReport,
       "Disk Full.\r\rPress Ok\rPress Cancel",
       "",
       "Disk Full.\n\nPress Ok\nPress Cancel",
       BoxIcon::Error,
       {"&OK", "Cancel"}},
      {"UTF-8 text",
       Kind::Information,
       "Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC",
       "",
       "Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC",
       BoxIcon::Information,
       {"&OK"}},
  };
  // A fresh driver per case, so seen boxes and queued gestures do not mix between cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto driver = StartBoxDriver();
    // Enter dismisses every kind of box, so one gesture per case is enough.
    driver->Then(Gesture::Enter);
    Show(c.kind, c.text);
    const std::vector<SeenBox> seen = driver->Seen();
    ASSERT_EQ(seen.size(), 1u);
    // The title must be non-empty, or the cases whose caption is empty would pass against an empty
    // caption.
    ASSERT_FALSE(ApplicationTitle().empty());
    EXPECT_EQ(seen[0].caption, c.caption.empty() ? ApplicationTitle() : c.caption);
    EXPECT_EQ(seen[0].text, c.shownText);
    EXPECT_EQ(seen[0].icon, c.icon);
    EXPECT_EQ(seen[0].buttons, c.buttons);
    // Every box makes its first button the default, and must keep a fixed size and open centred.
    EXPECT_EQ(seen[0].defaultButton, 0);
    EXPECT_TRUE(seen[0].fixedSize);
    EXPECT_TRUE(seen[0].centred);
  }
}

// Enter takes the default first button; Escape means No or Cancel where there is one; the close
// box gives the question its own None, distinct from No, yet cancels the report.
TEST(MessageBoxes, Answers) {
  const struct {
    const char* name;
    Kind kind;
    Gesture gesture;
    std::string answer;
  } cases[] = {
      {"information Enter", Kind::Information, Gesture::Enter, "dismissed"},
      {"information Escape", Kind::Information, Gesture::Escape, "dismissed"},
      {"information OK", Kind::Information, Gesture::ClickFirst, "dismissed"},
      {"information close box", Kind::Information, Gesture::CloseBox, "dismissed"},
      {"question Enter", Kind::Question, Gesture::Enter, "yes"},
      {"question Yes", Kind::Question, Gesture::ClickFirst, "yes"},
      {"question No", Kind::Question, Gesture::ClickSecond, "no"},
      {"question Escape", Kind::Question, Gesture::Escape, "no"},
      {"question close box", Kind::Question, Gesture::CloseBox, "none"},
      {"report Enter", Kind::ErrorReport, Gesture::Enter, "ok"},
      {"report OK", Kind::ErrorReport, Gesture::ClickFirst, "ok"},
      {"report Cancel", Kind::ErrorReport, Gesture::ClickSecond, "cancel"},
      {"report Escape", Kind::ErrorReport, Gesture::Escape, "cancel"},
      {"report close box", Kind::ErrorReport, Gesture::CloseBox, "cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto driver = StartBoxDriver();
    // A single gesture is queued; Unexpected staying 0 shows the box took it and no further box
    // appeared.
    driver->Then(c.gesture);
    EXPECT_EQ(Show(c.kind), c.answer);
    EXPECT_EQ(driver->Seen().size(), 1u);
    EXPECT_EQ(driver->Unexpected(), 0);
  }
}

}  // namespace
}  // namespace tonquil::test
