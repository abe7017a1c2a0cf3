// The general error report as a person meets it, on every toolkit.
#include "ui/report_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/ui/box_driver.h"
#include "ui/message_boxes.h"
#include "ui/program_end.h"
#include "ui/toolkit.h"

namespace tonquil::test {
namespace {

class ErrorReportTest : public testing::Test {
 protected:
  // EndProgram throws ProgramEnded instead of ending the process, so a report that ends the
  // program unwinds back into the test.
  void SetUp() override { SetProgramEndHandler(ThrowProgramEnded); }
};

// The exit code that the report ended the program with; -1 when it returned.
int ExitCodeOf(ErrorReport& report, const std::string& message) {
  // Only ProgramEnded is caught here; any other exception passes on to the test and fails it.
  try {
    report.Report(message);
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  return -1;
}

TEST_F(ErrorReportTest, OkGoesOnAndShowsTheComposedText) {
  ErrorReport report;
  const auto driver = StartBoxDriver();
  // One gesture per box: ClickFirst answers the first report and Enter the second, both meaning
  // Ok.
  driver->Then(Gesture::ClickFirst);
  driver->Then(Gesture::Enter);
  report.Report("Disk Full");
  EXPECT_FALSE(report.InProgress());
  report.Report("Access denied.");
  EXPECT_FALSE(report.InProgress());
  EXPECT_FALSE(report.Silenced());
  const auto seen = driver->Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text,
            "Disk Full.\n\nPress Ok to ignore and risk data corruption.\n"
            "Press Cancel to kill the program.");
  // The period is added only where the message lacks one, so "Access denied." keeps a single
  // period before the blank line.
  EXPECT_EQ(seen[1].text.rfind("Access denied.\n\n", 0), 0u) << seen[1].text;
}

TEST_F(ErrorReportTest, CancelSilencesAndEnds) {
  const struct {
    const char* name;
    Gesture gesture;
  } cases[] = {{"Cancel", Gesture::ClickSecond},
               {"Escape", Gesture::Escape},
               {"close box", Gesture::CloseBox}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorReport report;
    const auto driver = StartBoxDriver();
    driver->Then(c.gesture);
    // Each way of refusing ends the program with exit code 0 and silences the report.
    EXPECT_EQ(ExitCodeOf(report, "Disk Full"), 0);
    EXPECT_TRUE(report.Silenced());
    EXPECT_EQ(driver->Seen().size(), 1u);
  }
}

TEST_F(ErrorReportTest, ErrorDuringAReportEndsWithoutASecondBox) {
  ErrorReport report;
  const auto driver = StartBoxDriver();
  int innerExitCode = -1;
  bool inProgress = false;
  // The second Report runs while the first box is still up, before its gesture; it must end the
  // program at once, and Unexpected stays 0 because no second box was shown.
  driver->Then(Gesture::ClickFirst, [&] {
    inProgress = report.InProgress();
    innerExitCode = ExitCodeOf(report, "second error");
  });
  report.Report("first error");
  EXPECT_TRUE(inProgress);
  EXPECT_EQ(innerExitCode, 0);
  EXPECT_EQ(driver->Seen().size(), 1u);
  EXPECT_EQ(driver->Unexpected(), 0);
}

TEST_F(ErrorReportTest, MouseCaptureIsCancelled) {
  const auto held = HoldMouseInAWindow();
  ASSERT_TRUE(MouseHeld());
  bool heldDuringBox = true;
  ErrorReport report;
  const auto driver = StartBoxDriver();
  // MouseHeld is sampled while the box is up, so the capture must already be released by the time
  // the box shows.
  driver->Then(Gesture::ClickFirst, [&] { heldDuringBox = MouseHeld(); });
  report.Report("Disk Full");
  EXPECT_EQ(driver->Seen().size(), 1u);
  EXPECT_FALSE(heldDuringBox);
}

TEST_F(ErrorReportTest, EscapedErrorsReachTheReport) {
  const auto driver = StartBoxDriver();
  driver->Then(Gesture::ClickFirst);
  driver->Then(Gesture::ClickFirst);
  bool after = false;
  // HandleEvent catches what escapes the handler, reports it and returns, so the third handler
  // still runs.
  HandleEvent([] { throw std::runtime_error("Read past end of file"); });
  HandleEvent([] { throw 42; });
  HandleEvent([&] { after = true; });
  EXPECT_TRUE(after);
  const auto seen = driver->Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text.rfind("Read past end of file.\n\n", 0), 0u) << seen[0].text;
  // An error without a message: the text begins with the blank line.
  EXPECT_EQ(seen[1].text.rfind("\n\nPress Ok", 0), 0u) << seen[1].text;
}

// A process of its own (CTest runs it alone): the terminate flag, once set, stays set.
TEST_F(ErrorReportTest, TerminationLetsWaitingEventsRunAndSilencesTheReport) {
  // An event already waiting behind the close request shows a box, which waits for its answer.
  const auto driver = StartBoxDriver();
  driver->Then(Gesture::ClickSecond);
  Answer answer = Answer::None;
  PostToEventLoop([&] { answer = AskQuestion("Overwrite the exsiting file?", "Confirmation"); });
  RequestTermination();
  EXPECT_TRUE(TerminateRequested());
  // RunEventLoop still runs the posted question despite the termination request, then returns 0 by
  // itself; AllUsed shows the queued gesture was spent on that box.
  EXPECT_EQ(RunEventLoop(), 0);
  EXPECT_EQ(driver->Seen().size(), 1u);
  EXPECT_TRUE(driver->AllUsed());
  EXPECT_EQ(answer, Answer::No);

  ErrorReport report;
  // After termination, Report shows no box and returns rather than ending the program.
  report.Report("Disk Full");
  EXPECT_FALSE(report.InProgress());
  EXPECT_EQ(driver->Seen().size(), 1u);
}

}  // namespace
}  // namespace tonquil::test
