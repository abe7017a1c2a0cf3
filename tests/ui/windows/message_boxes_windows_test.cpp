// What only the Win32 boxes have: the keyboard focus, the system menu's Close, the owner window
// they disable, Alt+F4 and Tab, and the caption of a renamed program file.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "platform/wide_text.h"
#include "tests/ui/windows/box_driver_windows.h"
#include "ui/application_title.h"
#include "ui/message_boxes.h"

namespace {

const struct {
  const char* name;
  std::function<std::string(void)> show;  // the answer as text
} kBoxes[] = {
    {"information",
     [] {
       tonquil::ShowInformation("Converted successfully");
       return std::string("dismissed");
     }},
    {"question",
     [] {
       switch (tonquil::AskQuestion("Overwrite the exsiting file?", "Confirmation")) {
         case tonquil::Answer::Yes:
           return std::string("yes");
         case tonquil::Answer::No:
           return std::string("no");
         case tonquil::Answer::None:
           break;
       }
       return std::string("none");
     }},
    {"error report",
     [] { return std::string(tonquil::AskToIgnoreError("Disk Full.") ? "ok" : "cancel"); }},
};

TEST(MessageBoxesWindows, OwnedFocusedAndClosable) {
  // A window of the program, which the box must own and keep from taking input.
  HWND window = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  for (const auto& box : kBoxes) {
    SCOPED_TRACE(box.name);
    SetActiveWindow(window);
    bool windowEnabledDuringBox = true;
    WindowsBoxDriver driver;
    driver.Then([&](HWND shown) {
      windowEnabledDuringBox = IsWindowEnabled(window) != FALSE;
      PressKey(VK_RETURN)(shown);
    });
    box.show();
    ASSERT_EQ(driver.Seen().size(), 1u);
    const SeenWindowsBox& seen = driver.Seen()[0];
    EXPECT_EQ(seen.focusedButton, 0);
    EXPECT_TRUE(seen.closeBoxEnabled);
    EXPECT_EQ(seen.owner, window);
    EXPECT_FALSE(windowEnabledDuringBox);
    EXPECT_TRUE(IsWindowEnabled(window));
    // The program's window takes the input again.
    EXPECT_EQ(GetActiveWindow(), window);
  }
  DestroyWindow(window);
}

TEST(MessageBoxesWindows, AltF4AndTab) {
  const auto tabThenEnter = [](HWND box) {
    PressKey(VK_TAB)(box);
    PressKey(VK_RETURN)(box);
  };
  const struct {
    int box;  // in kBoxes
    const char* how;
    WindowsBoxDriver::Action action;
    std::string answer;
  } cases[] = {
      {0, "Alt+F4", AltF4(), "dismissed"},
      {1, "Alt+F4", AltF4(), "none"},
      {1, "Tab Enter", tabThenEnter, "no"},
      {2, "Alt+F4", AltF4(), "cancel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(kBoxes[c.box].name) + " " + c.how);
    WindowsBoxDriver driver;
    driver.Then(c.action);
    EXPECT_EQ(kBoxes[c.box].show(), c.answer);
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
  WindowsBoxDriver driver;
  driver.Then(PressKey(VK_RETURN));
  driver.Then(PressKey(VK_RETURN));
  kBoxes[0].show();
  kBoxes[2].show();
  ASSERT_EQ(driver.Seen().size(), 2u);
  EXPECT_EQ(tonquil::ApplicationTitle(), expected);
  EXPECT_EQ(driver.Seen()[0].caption, expected);
  EXPECT_EQ(driver.Seen()[1].caption, expected);
}

}  // namespace
