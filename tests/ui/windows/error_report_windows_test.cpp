#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/ui/windows/box_driver_windows.h"
#include "ui/message_boxes.h"
#include "ui/program_end.h"
#include "ui/report_error.h"
#include "ui/toolkit.h"

using tonquil::ErrorReport;

namespace {

class ErrorReportWindows : public ::testing::Test {
 protected:
  void SetUp() override { tonquil::SetProgramEndHandler(ThrowProgramEnded); }
};

LRESULT CALLBACK TellingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_DESTROY || message == WM_APP) {
    std::fputs(" handled", stderr);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Asks the overwrite question when WM_APP comes, and keeps the answer.
LRESULT CALLBACK AskingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
  *reinterpret_cast<tonquil::Answer*>(GetWindowLongPtrW(window, GWLP_USERDATA)) =
      tonquil::AskQuestion("Overwrite the exsiting file?", "Confirmation");
  return 0;
}

// Ends with text still in stderr's buffer, a window that tells of any close handling and a
// message waiting for it.
[[noreturn]] void EndWithAWindowAndPendingOutput() {
  tonquil::SetProgramEndHandler(nullptr);
  static char buffer[256];
  std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = TellingWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TellingWindow";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"TellingWindow", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                                10, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  PostMessageW(window, WM_APP, 0, 0);
  std::fputs("pending", stderr);
  tonquil::EndProgram(0);
}

}  // namespace

// Text written before the end still arrives; no window is closed or destroyed, and the message
// waiting is never handled.
TEST(ProgramEndWindowsDeathTest, EndsAtOnceWithoutCloseHandling) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndWithAWindowAndPendingOutput(), ::testing::ExitedWithCode(0), "^pending$");
}

TEST_F(ErrorReportWindows, OkGoesOnAndShowsTheComposedText) {
  ErrorReport report;
  BoxDriver driver;
  driver.Then(ClickButton(0));
  driver.Then(PressKey(VK_RETURN));
  report.Report("Disk Full");
  EXPECT_FALSE(report.InProgress());
  report.Report("Access denied.");
  EXPECT_FALSE(report.InProgress());
  EXPECT_FALSE(report.Silenced());
  ASSERT_EQ(driver.Seen().size(), 2u);
  EXPECT_EQ(driver.Seen()[0].text,
            "Disk Full.\r\n\r\nPress Ok to ignore and risk data corruption.\r\n"
            "Press Cancel to kill the program.");
  EXPECT_EQ(driver.Seen()[1].text.rfind("Access denied.\r\n\r\n", 0), 0u);
}

TEST_F(ErrorReportWindows, CancelSilencesAndEnds) {
  const struct {
    const char* name;
    BoxDriver::Action action;
  } cases[] = {{"Cancel", ClickButton(1)},
               {"Escape", PressKey(VK_ESCAPE)},
               {"close box", CloseBox()},
               {"Alt+F4", AltF4()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorReport report;
    BoxDriver driver;
    driver.Then(c.action);
    int exitCode = -1;
    try {
      report.Report("Disk Full");
    } catch (const ProgramEnded& ended) {
      exitCode = ended.exitCode;
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(report.Silenced());
    EXPECT_EQ(driver.Seen().size(), 1u);
  }
}

TEST_F(ErrorReportWindows, ErrorDuringAReportEndsWithoutASecondBox) {
  ErrorReport report;
  BoxDriver driver;
  int innerExitCode = -1;
  bool inProgress = false;
  driver.Then([&](HWND box) {
    inProgress = report.InProgress();
    try {
      report.Report("second error");
    } catch (const ProgramEnded& ended) {
      innerExitCode = ended.exitCode;
    }
    ClickButton(0)(box);
  });
  report.Report("first error");
  EXPECT_TRUE(inProgress);
  EXPECT_EQ(innerExitCode, 0);
  EXPECT_EQ(driver.Seen().size(), 1u);
  EXPECT_EQ(driver.Unexpected(), 0);
}

TEST_F(ErrorReportWindows, MouseCaptureIsCancelled) {
  HWND held = CreateWindowExW(0, L"BUTTON", L"held", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100,
                              50, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(held, nullptr);
  SetCapture(held);
  ASSERT_EQ(GetCapture(), held);
  HWND captureDuringBox = held;
  ErrorReport report;
  BoxDriver driver;
  driver.Then([&](HWND box) {
    captureDuringBox = GetCapture();
    ClickButton(0)(box);
  });
  report.Report("Disk Full");
  EXPECT_EQ(captureDuringBox, nullptr);
  DestroyWindow(held);
}

TEST_F(ErrorReportWindows, EscapedErrorsReachTheReport) {
  BoxDriver driver;
  driver.Then(ClickButton(0));
  driver.Then(ClickButton(0));
  bool after = false;
  tonquil::HandleEvent([] { throw std::runtime_error("Read past end of file"); });
  tonquil::HandleEvent([] { throw 42; });
  tonquil::HandleEvent([&] { after = true; });
  EXPECT_TRUE(after);
  ASSERT_EQ(driver.Seen().size(), 2u);
  EXPECT_EQ(driver.Seen()[0].text.rfind("Read past end of file.\r\n\r\n", 0), 0u);
  // An error without a message: the text begins with the blank line.
  EXPECT_EQ(driver.Seen()[1].text.rfind("\r\n\r\nPress Ok", 0), 0u);
}

// Last: the terminate flag, once set, stays set for the rest of this process.
TEST_F(ErrorReportWindows, TerminationLetsWaitingEventsRunAndSilencesTheReport) {
  // An event already waiting behind the close request shows a box, which waits for its answer.
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = AskingWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"AskingWindow";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, L"AskingWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  tonquil::Answer answer = tonquil::Answer::None;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&answer));
  BoxDriver driver;
  driver.Then(ClickButton(1));
  PostMessageW(window, WM_APP, 0, 0);
  tonquil::RequestTermination();
  EXPECT_TRUE(tonquil::TerminateRequested());
  EXPECT_EQ(tonquil::RunEventLoop(), 0);
  EXPECT_EQ(driver.Seen().size(), 1u);
  EXPECT_EQ(answer, tonquil::Answer::No);

  ErrorReport report;
  report.Report("Disk Full");
  EXPECT_FALSE(report.InProgress());
  EXPECT_EQ(driver.Seen().size(), 1u);
  DestroyWindow(window);
}
