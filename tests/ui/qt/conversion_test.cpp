#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/ui/qt/modal_driver.h"
#include "tests/ui/qt/picture_of.h"
#include "ui/program_end.h"
#include "ui/qt/image_control.h"
#include "ui/qt/unit1.h"
#include "ui/toolkit.h"

// The successful conversion, which ends with the window's close request: one per process.
class ConversionTest : public QObject {
  Q_OBJECT

 private slots:
  void ConvertsShowsGrayAndCloses() {
    tonquil::SetProgramEndHandler(ThrowProgramEnded);
    QTemporaryDir scratch;
    QVERIFY(QDir::setCurrent(scratch.path()));
    {
      QFile table("grayscale.txt");
      QVERIFY(table.open(QIODevice::WriteOnly));
      table.write("##\r\n++\n..\r  ");
      QFile old("Output.txt");
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write(QByteArray(100, 'x'));
    }
    // Red, green, blue as the conversion sees them.
    const QRgb colours[2][3] = {{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)},
                                {qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(48, 32, 16)}};
    QImage picture(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) picture.setPixel(x, y, colours[y][x]);
    }

    TForm1 form;
    Form1 = &form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Image1->SetPicture(PictureOf(picture));
    ImageLoaded = true;

    QImage shownDuringSuccess;
    bool waitingEventHandled = false;
    ModalDriver driver;
    driver.Then(PressKey(Qt::Key_Return));  // Yes: overwrite
    driver.Then([&](QWidget* box) {
      QTest::qWait(50);  // let the box's own loop paint the window
      shownDuringSuccess = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
      QMetaObject::invokeMethod(
          &form, [&] { waitingEventHandled = true; }, Qt::QueuedConnection);
      PressKey(Qt::Key_Return)(box);
    });
    form.RunClick();

    QCOMPARE(driver.Seen().size(), 2);
    QCOMPARE(driver.Seen()[0].title, "Confirmation");
    QCOMPARE(driver.Seen()[1].text, "Converted successfully");
    QFile output("Output.txt");
    QVERIFY(output.open(QIODevice::ReadOnly));
    QCOMPARE(output.readAll().toHex(' '), "23 23 2b 2b 20 20 0d 0a 20 20 2b 2b 23 23 0d 0a");
    const int grays[2][3] = {{0, 85, 255}, {255, 128, 32}};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        const QRgb gray = qRgb(grays[y][x], grays[y][x], grays[y][x]);
        QCOMPARE(form.Image1->Picture().pixel(x, y), gray);
        QCOMPARE(shownDuringSuccess.pixel(x, y), gray);
      }
    }

    // The close asked the application to terminate; the window stays until the program ends,
    // and the loop handles what was already waiting, then stops by itself.
    QVERIFY(tonquil::TerminateRequested());
    QVERIFY(form.isVisible());
    QTimer::singleShot(5000, &form, [] { QCoreApplication::exit(1); });
    QCOMPARE(tonquil::RunEventLoop(), 0);
    QVERIFY(waitingEventHandled);
    Form1 = nullptr;
  }
};

QTEST_MAIN(ConversionTest)
#include "conversion_test.moc"
