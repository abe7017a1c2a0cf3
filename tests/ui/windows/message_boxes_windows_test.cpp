#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "convert/error_report.h"
#include "platform/wide_text.h"
#include "tests/ui/windows/box_driver_windows.h"
#include "ui/message_boxes.h"

namespace {

enum class Kind { Information, Question, ErrorReport };

// Shows the box of `kind` and turns its answer into text, so one table covers all three.
std::string Show(Kind kind, const std::string& text = {}) {
  switch (kind) {
    case Kind::Information:
      tonquil::ShowInformation(text.empty() ? "Converted successfully" : text);
      return "dismissed";
    case Kind::Question:
      switch (tonquil::AskQuestion(text.empty() ? "Overwrite the exsiting file?" : text,
                                   "Confirmation")) {
        case tonquil::Answer::Yes:
          return "yes";
        case tonquil::Answer::No:
          return "no";
        case tonquil::Answer::None:
          return "none";
      }
      break;
    case Kind::ErrorReport:
      return tonquil::AskToIgnoreError(text.empty() ? "Disk Full.\r\rPress Ok" : text) ? "ok"
                                                                                       : "cancel";
  }
  return "?";
}

struct AppearanceCase {
  const char* name;
  Kind kind;
  std::string text;
  std::string caption;  // empty: the program's title
  std::string shownText;
  LPCWSTR icon;
  std::vector<std::string> buttons;
};

}  // namespace

TEST(MessageBoxesWindows, Appearance) {
  const AppearanceCase cases[] = {
      {"information",
       Kind::Information,
       "Converted successfully",
       "",
       "Converted successfully",
       IDI_INFORMATION,
       {"&OK"}},
      {"question",
       Kind::Question,
       "Overwrite the exsiting file?",
       "Confirmation",
       "Overwrite the exsiting file?",
       IDI_QUESTION,
       {"&Yes", "&No"}},
      // Each carriage return starts a new line.
      {"error report",
       Kind::ErrorReport,
       "Disk Full.\r\rPress Ok\rPress Cancel",
       "",
       "Disk Full.\r\n\r\nPress Ok\r\nPress Cancel",
       IDI_ERROR,
       {"&OK", "Cancel"}},
      {"UTF-8 text",
       Kind::Information,
       "Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC",
       "",
       "Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC",
       IDI_INFORMATION,
       {"&OK"}},
  };
  // A window of the program, which the box must own and keep from taking input.
  HWND window = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  for (const AppearanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetActiveWindow(window);
    bool windowEnabledDuringBox = true;
    BoxDriver driver;
    driver.Then([&](HWND box) {
      windowEnabledDuringBox = IsWindowEnabled(window) != FALSE;
      PressKey(VK_RETURN)(box);
    });
    Show(c.kind, c.text);
    ASSERT_EQ(driver.Seen().size(), 1u);
    const SeenBox& seen = driver.Seen()[0];
    EXPECT_EQ(seen.caption, c.caption.empty() ? tonquil::ApplicationTitle() : c.caption);
    EXPECT_EQ(seen.text, c.shownText);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.defaultButton, 0);
    EXPECT_EQ(seen.focusedButton, 0);
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, c.icon));
    EXPECT_FALSE(seen.resizable);
    EXPECT_TRUE(seen.closeBoxEnabled);
    EXPECT_TRUE(seen.centred);
    EXPECT_EQ(seen.owner, window);
    EXPECT_FALSE(windowEnabledDuringBox);
    EXPECT_TRUE(IsWindowEnabled(window));
    // The program's window takes the input again.
    EXPECT_EQ(GetActiveWindow(), window);
  }
  DestroyWindow(window);
}

TEST(MessageBoxesWindows, Answers) {
  const auto tabThenEnter = [](HWND box) {
    PressKey(VK_TAB)(box);
    PressKey(VK_RETURN)(box);
  };
  const struct {
    const char* name;
    Kind kind;
    BoxDriver::Action action;
    std::string answer;
  } cases[] = {
      {"information Enter", Kind::Information, PressKey(VK_RETURN), "dismissed"},
      {"information Escape", Kind::Information, PressKey(VK_ESCAPE), "dismissed"},
      {"information OK", Kind::Information, ClickButton(0), "dismissed"},
      {"information close box", Kind::Information, CloseBox(), "dismissed"},
      {"information Alt+F4", Kind::Information, AltF4(), "dismissed"},
      {"question Enter", Kind::Question, PressKey(VK_RETURN), "yes"},
      {"question Yes", Kind::Question, ClickButton(0), "yes"},
      {"question No", Kind::Question, ClickButton(1), "no"},
      {"question Escape", Kind::Question, PressKey(VK_ESCAPE), "no"},
      {"question Tab Enter", Kind::Question, tabThenEnter, "no"},
      {"question close box", Kind::Question, CloseBox(), "none"},
      {"question Alt+F4", Kind::Question, AltF4(), "none"},
      {"report Enter", Kind::ErrorReport, PressKey(VK_RETURN), "ok"},
      {"report OK", Kind::ErrorReport, ClickButton(0), "ok"},
      {"report Cancel", Kind::ErrorReport, ClickButton(1), "cancel"},
      {"report Escape", Kind::ErrorReport, PressKey(VK_ESCAPE), "cancel"},
      {"report close box", Kind::ErrorReport, CloseBox(), "cancel"},
      {"report Alt+F4", Kind::ErrorReport, AltF4(), "cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoxDriver driver;
    driver.Then(c.action);
    EXPECT_EQ(Show(c.kind), c.answer);
    EXPECT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(driver.Unexpected(), 0);
  }
}

// Run by CTest from renamed copies of this program, which say the caption they expect.
TEST(MessageBoxesWindows, CaptionIsTheProgramFileName) {
  // Read as UTF-16: getenv would give the ANSI code page's bytes.
  std::wstring wide(256, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"TONQUIL_EXPECTED_TITLE", wide.data(), 256);
  if (length == 0 || length >= 256) GTEST_SKIP() << "run from a renamed copy";
  wide.resize(length);
  const std::string expected = tonquil::Utf8FromWide(wide);
  BoxDriver driver;
  driver.Then(PressKey(VK_RETURN));
  driver.Then(PressKey(VK_RETURN));
  Show(Kind::Information);
  Show(Kind::ErrorReport);
  ASSERT_EQ(driver.Seen().size(), 2u);
  EXPECT_EQ(tonquil::ApplicationTitle(), expected);
  EXPECT_EQ(driver.Seen()[0].caption, expected);
  EXPECT_EQ(driver.Seen()[1].caption, expected);
}
