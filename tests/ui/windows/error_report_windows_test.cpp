// What only Win32 has of the error report and the program's end: Alt+F4 on the report, and an
// end that leaves the windows' close handling out.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "tests/ui/windows/box_driver_windows.h"
#include "ui/program_end.h"
#include "ui/report_error.h"

namespace {

LRESULT CALLBACK TellingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_DESTROY || message == WM_APP) {
    std::fputs(" handled", stderr);
  }
  return DefWindowProcW(window, message, wParam, lParam);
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

// Text written before the end still arrives; no window is closed or destroyed, and the message
// waiting is never handled.
TEST(ProgramEndWindowsDeathTest, EndsAtOnceWithoutCloseHandling) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndWithAWindowAndPendingOutput(), ::testing::ExitedWithCode(0), "^pending$");
}

TEST(ErrorReportWindows, AltF4SilencesAndEnds) {
  tonquil::SetProgramEndHandler(ThrowProgramEnded);
  tonquil::ErrorReport report;
  WindowsBoxDriver driver;
  driver.Then(AltF4());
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

}  // namespace
