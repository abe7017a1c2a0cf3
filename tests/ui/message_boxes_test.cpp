#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <functional>

#include "convert/error_report.h"
#include "tests/ui/modal_driver.h"
#include "ui/message_boxes.h"
#include "ui/qt/box_dialog.h"

using tonquil::Answer;

Q_DECLARE_METATYPE(ModalDriver::Action)

namespace {

enum class Kind { Information, Question, ErrorReport };

// Shows the box of `kind` and turns its answer into text, so one table covers all three.
QString Show(Kind kind) {
  switch (kind) {
    case Kind::Information:
      tonquil::ShowInformation("Converted successfully");
      return "dismissed";
    case Kind::Question:
      switch (tonquil::AskQuestion("Overwrite the exsiting file?", "Confirmation")) {
        case Answer::Yes:
          return "yes";
        case Answer::No:
          return "no";
        case Answer::None:
          return "none";
      }
      break;
    case Kind::ErrorReport:
      return tonquil::AskToIgnoreError("Disk Full.\r\rPress Ok") ? "ok" : "cancel";
  }
  return "?";
}

}  // namespace

class MessageBoxesTest : public QObject {
  Q_OBJECT

 private slots:
  void Appearance_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("defaultButton");
    const QString app = QString::fromStdString(tonquil::ApplicationTitle());
    QTest::newRow("information") << int(Kind::Information) << app << "Converted successfully"
                                 << int(tonquil::BoxIcon::Information) << QStringList{"&OK"} << 0;
    QTest::newRow("question") << int(Kind::Question) << "Confirmation"
                              << "Overwrite the exsiting file?" << int(tonquil::BoxIcon::Question)
                              << QStringList{"&Yes", "&No"} << 0;
    // Each carriage return starts a new line.
    QTest::newRow("error report") << int(Kind::ErrorReport) << app << "Disk Full.\n\nPress Ok"
                                  << int(tonquil::BoxIcon::Error) << QStringList{"&OK", "Cancel"}
                                  << 0;
  }

  void Appearance() {
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(int, defaultButton);

    bool fixedSize = false;
    bool modal = false;
    bool centred = false;
    ModalDriver driver;
    driver.Then([&](QWidget* box) {
      fixedSize = box->minimumSize() == box->maximumSize();
      modal = box->isModal();
      const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
      // Within the width of a frame: the frame's size is known only once it is on screen.
      const QPoint offset = box->frameGeometry().center() - screenCentre;
      centred = std::abs(offset.x()) <= 4 && std::abs(offset.y()) <= 4;
      box->close();
    });
    Show(Kind(kind));

    QCOMPARE(driver.Seen().size(), 1);
    const SeenBox& seen = driver.Seen().first();
    QVERIFY(!seen.title.isEmpty());
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.defaultButton, defaultButton);
    QVERIFY(fixedSize);
    QVERIFY(modal);
    QVERIFY(centred);
  }

  void Answers_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<ModalDriver::Action>("action");
    QTest::addColumn<QString>("answer");
    const int info = int(Kind::Information), question = int(Kind::Question),
              report = int(Kind::ErrorReport);
    QTest::newRow("information: Enter") << info << PressKey(Qt::Key_Return) << "dismissed";
    QTest::newRow("information: Escape") << info << PressKey(Qt::Key_Escape) << "dismissed";
    QTest::newRow("information: close box") << info << CloseBox() << "dismissed";
    QTest::newRow("information: OK") << info << ClickButton(0) << "dismissed";
    QTest::newRow("question: Enter") << question << PressKey(Qt::Key_Return) << "yes";
    QTest::newRow("question: Yes") << question << ClickButton(0) << "yes";
    QTest::newRow("question: No") << question << ClickButton(1) << "no";
    QTest::newRow("question: Escape") << question << PressKey(Qt::Key_Escape) << "no";
    QTest::newRow("question: close box") << question << CloseBox() << "none";
    QTest::newRow("report: Enter") << report << PressKey(Qt::Key_Return) << "ok";
    QTest::newRow("report: OK") << report << ClickButton(0) << "ok";
    QTest::newRow("report: Cancel") << report << ClickButton(1) << "cancel";
    QTest::newRow("report: Escape") << report << PressKey(Qt::Key_Escape) << "cancel";
    QTest::newRow("report: close box") << report << CloseBox() << "cancel";
  }

  void Answers() {
    QFETCH(int, kind);
    QFETCH(ModalDriver::Action, action);
    QFETCH(QString, answer);
    ModalDriver driver;
    driver.Then(action);
    QCOMPARE(Show(Kind(kind)), answer);
    QCOMPARE(driver.Seen().size(), 1);
    QCOMPARE(driver.Unexpected(), 0);
  }
};

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
