#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "tests/ui/modal_driver.h"
#include "ui/message_boxes.h"
#include "ui/program_end.h"
#include "ui/report_error.h"
#include "ui/toolkit.h"

using tonquil::ErrorReport;

Q_DECLARE_METATYPE(ModalDriver::Action)

class ErrorReportTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { tonquil::SetProgramEndHandler(ThrowProgramEnded); }

  void OkGoesOnAndShowsTheComposedText() {
    ErrorReport report;
    ModalDriver driver;
    driver.Then(ClickButton(0));
    driver.Then(PressKey(Qt::Key_Return));
    report.Report("Disk Full");
    QVERIFY(!report.InProgress());
    report.Report("Access denied.");
    QVERIFY(!report.InProgress());
    QVERIFY(!report.Silenced());

    QCOMPARE(driver.Seen().size(), 2);
    QCOMPARE(driver.Seen()[0].role, "error-report");
    QCOMPARE(driver.Seen()[0].text,
             "Disk Full.\n\nPress Ok to ignore and risk data corruption.\n"
             "Press Cancel to kill the program.");
    QVERIFY(driver.Seen()[1].text.startsWith("Access denied.\n\n"));
  }

  void CancelSilencesAndEnds_data() {
    QTest::addColumn<ModalDriver::Action>("action");
    QTest::newRow("Cancel") << ClickButton(1);
    QTest::newRow("Escape") << PressKey(Qt::Key_Escape);
    QTest::newRow("close box") << CloseBox();
  }

  void CancelSilencesAndEnds() {
    QFETCH(ModalDriver::Action, action);
    ErrorReport report;
    ModalDriver driver;
    driver.Then(action);
    int exitCode = -1;
    try {
      report.Report("Disk Full");
    } catch (const ProgramEnded& ended) {
      exitCode = ended.exitCode;
    }
    QCOMPARE(exitCode, 0);
    QVERIFY(report.Silenced());
    QCOMPARE(driver.Seen().size(), 1);
  }

  void ErrorDuringAReportEndsWithoutASecondBox() {
    ErrorReport report;
    ModalDriver driver;
    int innerExitCode = -1;
    driver.Then([&](QWidget* box) {
      QVERIFY(report.InProgress());
      try {
        report.Report("second error");
      } catch (const ProgramEnded& ended) {
        innerExitCode = ended.exitCode;
      }
      ClickButton(0)(box);
    });
    report.Report("first error");
    QCOMPARE(innerExitCode, 0);
    QCOMPARE(driver.Seen().size(), 1);
    QCOMPARE(driver.Unexpected(), 0);
  }

  void MouseCaptureIsCancelled() {
    QPushButton held("held");
    held.show();
    QVERIFY(QTest::qWaitForWindowExposed(&held));
    held.grabMouse();
    QCOMPARE(QWidget::mouseGrabber(), &held);
    QWidget* grabberDuringBox = &held;
    ErrorReport report;
    ModalDriver driver;
    driver.Then([&](QWidget* box) {
      grabberDuringBox = QWidget::mouseGrabber();
      ClickButton(0)(box);
    });
    report.Report("Disk Full");
    QCOMPARE(grabberDuringBox, nullptr);
  }

  void EscapedErrorsReachTheReport() {
    ModalDriver driver;
    driver.Then(ClickButton(0));
    driver.Then(ClickButton(0));
    bool after = false;
    tonquil::HandleEvent([] { throw std::runtime_error("Read past end of file"); });
    tonquil::HandleEvent([] { throw 42; });
    tonquil::HandleEvent([&] { after = true; });
    QVERIFY(after);
    QCOMPARE(driver.Seen().size(), 2);
    QVERIFY(driver.Seen()[0].text.startsWith("Read past end of file.\n\n"));
    // An error without a message: the text begins with the blank line.
    QVERIFY(driver.Seen()[1].text.startsWith("\n\nPress Ok"));
  }

  // Last: the terminate flag, once set, stays set for the rest of this process.
  void TerminationLetsWaitingEventsRunAndSilencesTheReport() {
    // An event already waiting behind the close request shows a box, which waits for its answer.
    ModalDriver driver;
    driver.Then(ClickButton(1));
    tonquil::Answer answer = tonquil::Answer::None;
    QMetaObject::invokeMethod(
        this,
        [&] { answer = tonquil::AskQuestion("Overwrite the exsiting file?", "Confirmation"); },
        Qt::QueuedConnection);
    tonquil::RequestTermination();
    QVERIFY(tonquil::TerminateRequested());
    QTimer::singleShot(5000, this, [] { QCoreApplication::exit(1); });
    QCOMPARE(tonquil::RunEventLoop(), 0);
    QCOMPARE(driver.Seen().size(), 1);
    QVERIFY(driver.AllUsed());
    QVERIFY(answer == tonquil::Answer::No);

    ErrorReport report;
    report.Report("Disk Full");
    QVERIFY(!report.InProgress());
    QCOMPARE(driver.Seen().size(), 1);
  }
};

QTEST_MAIN(ErrorReportTest)
#include "error_report_test.moc"
