/*
 * Drives the main window end to end under QtTest. Before each test function and each data row,
 * init makes a fresh form in its own numbered folder inside one temporary directory, and makes
 * that folder current, so relative names such as grayscale.txt and Output.txt resolve there. Modal
 * windows the form opens, the file dialog and the message boxes, are answered by a ModalDriver:
 * its queued actions run in order as each window appears, and the tests check afterwards what it
 * recorded. Program end goes through ThrowProgramEnded, so a fatal error comes back as a
 * ProgramEnded exception the test can catch while the process keeps running.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/qt/modal_driver.h"
#include "tests/ui/qt/picture_of.h"
#include "ui/program_end.h"
#include "ui/qt/image_control.h"
#include "ui/qt/open_file_dialog.h"
#include "ui/qt/unit1.h"

// Lets a driver action be a QTest data column, as OverwriteQuestionWithoutYesWritesNothing_data
// uses it.
Q_DECLARE_METATYPE(ModalDriver::Action)

namespace {

// The colour depends on the parity of x + y, so neighbouring pixels always differ and any shift,
// scaling or crop shows in pixel comparisons: (0,0) gets the second colour, (1,0) the first.
QImage Checkers(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, ((x + y) % 2) ? 0xff2040c0 : 0xffe0c010);
  }
  return image;
}

void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  // On failure QVERIFY returns only from this helper: the test is marked failed, but its caller
  // carries on.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadFile(const QString& name) {
  QFile file(name);
  // A file that cannot be opened reads as "<missing>", so comparing it with expected contents
  // fails instead of matching an empty read.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Types `name` over whatever the dialog's name box holds and presses Enter, as a person would.
ModalDriver::Action ChooseFile(const QString& name) {
  return [name](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog != nullptr);
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    // Focus reaches the name box only once the dialog is shown; typing earlier would go nowhere.
    QTRY_VERIFY(edit->hasFocus());
    // Selecting everything first makes the typed keys replace any preset name.
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Set once for the whole run: every request to end the program throws ProgramEnded.
  void initTestCase() { tonquil::SetProgramEndHandler(ThrowProgramEnded); }

  // The counter is shared by all functions, so every folder name is unique, even for the rows of
  // one data-driven function.
  void init() {
    QVERIFY(scratch_.isValid());
    startDir_ = QDir::currentPath();
    workDir_ =
        scratch_.path() + "/" + QTest::currentTestFunction() + "-" + QString::number(++runNumber_);
    QVERIFY(QDir().mkpath(workDir_));
    // Relative names used by the form and by the tests now resolve inside the fresh folder.
    QVERIFY(QDir::setCurrent(workDir_));
    form_ = new TForm1;
    // Code that reaches the window through the global Form1 must find this instance.
    Form1 = form_;
  }

  void cleanup() {
    delete form_;
    Form1 = nullptr;
    // The scratch folders stay until scratch_ is destroyed; only the current directory is put
    // back.
    QDir::setCurrent(startDir_);
  }

  void Window() {
    QCOMPARE(form_->windowTitle(), "Tonquil generator 1.00");
    QCOMPARE(form_->size(), QSize(372, 314));
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(form_->minimumSize() != form_->maximumSize());
    QVERIFY(!ImageLoaded);
    QVERIFY(form_->Label1->autoFillBackground());

    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    // The frame, not the client area, is centred: on a 1920-wide screen its left edge is (1920 -
    // 372) / 2 = 774.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(form_->frameGeometry().topLeft(),
             QPoint((screen.width() - 372) / 2, (screen.height() - 314) / 2));
    // Resizing keeps every control where it was.
    const QRect runBefore = form_->Run->geometry();
    // The controls keep their absolute geometry, because nothing lays them out again on resize.
    form_->resize(600, 500);
    QCOMPARE(form_->Run->geometry(), runBefore);
  }

  void Controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // One row per child control, with its geometry relative to the form and its text; the image
    // has no text.
    QTest::newRow("Image1") << "Image1" << QRect(32, 16, 200, 200) << QString();
    QTest::newRow("Label1") << "Label1" << QRect(33, 239, 81, 19) << "Output file:";
    QTest::newRow("Open") << "Open" << QRect(280, 16, 75, 25) << "Open";
    QTest::newRow("Run") << "Run" << QRect(280, 64, 75, 25) << "Tonquil gen";
    QTest::newRow("Edit1") << "Edit1" << QRect(32, 266, 311, 23) << "Output.txt";
  }

  void Controls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget(), form_);
    QCOMPARE(control->geometry(), geometry);
    // The checks depend on the control's class; anything that is not a button, label or line edit
    // must be the image control.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      QCOMPARE(button->text(), text);
      QVERIFY(!button->isDefault());
      QVERIFY(!button->autoDefault());
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
      QCOMPARE(label->text(), text);
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      QCOMPARE(edit->text(), text);
    } else {
      QVERIFY(qobject_cast<ImageControl*>(control) != nullptr);
      QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    }
  }

  // The first focus is where the tab order starts.
  void TabOrder() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QCOMPARE(QApplication::focusWidget(), form_->Open);
    const QList<QWidget*> expected{form_->Run, form_->Edit1, form_->Open};
    for (QWidget* next : expected) {
      // Tab goes to whichever widget has focus now, so each step follows the real chain; the last
      // step coming back to Open shows the chain closes.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  void ImageDrawsAtNaturalSizeClipped() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    const QColor background = form_->palette().color(QPalette::Window);

    const QImage large = Checkers(300, 250);
    form_->Image1->SetPicture(PictureOf(large));
    // The control's own rendering must show a picture larger than its 200×200 area cropped from
    // the top-left corner, not scaled.
    const QImage shownLarge = form_->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shownLarge.size(), QSize(200, 200));
    QCOMPARE(shownLarge, large.copy(0, 0, 200, 200));

    // For a 10×7 picture, (1,0) and (9,5) lie inside and carry the two checker colours (1 + 0 odd,
    // 9 + 5 even), while (10,0) and (100,150) lie outside and must show the window background.
    form_->Image1->SetPicture(PictureOf(Checkers(10, 7)));
    const QImage window = form_->grab().toImage();
    const QPoint corner = form_->Image1->pos();
    QCOMPARE(QColor(window.pixel(corner + QPoint(1, 0))), QColor(0xff2040c0));
    QCOMPARE(QColor(window.pixel(corner + QPoint(9, 5))), QColor(0xffe0c010));
    QCOMPARE(window.pixelColor(corner + QPoint(10, 0)), background);
    QCOMPARE(window.pixelColor(corner + QPoint(100, 150)), background);
  }

  void OpenDialogSettings() {
    QFileDialog* dialog = form_->OpenDialog1;
    QCOMPARE(dialog->windowTitle(), "Open image file");
    QCOMPARE(dialog->nameFilters(), QStringList({"Image files (*.png *.jpg)", "All files (*)"}));
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->parentWidget(), form_);

    QString shownFilter;
    bool readOnlyShown = false;
    ModalDriver driver;
    // The driver reads the shown dialog and then rejects it; the values are copied out because the
    // checks run after OpenClick returns.
    driver.Then([&](QWidget* modal) {
      auto* shown = qobject_cast<QFileDialog*>(modal);
      shownFilter = shown->findChild<QComboBox*>("fileTypeCombo")->currentText();
      readOnlyShown = shown->findChild<QCheckBox*>("readOnlyCheck")->isVisible();
      shown->reject();
    });
    form_->OpenClick();
    // The first filter is preselected, and the combo box shows only its name, without its
    // patterns.
    QCOMPARE(shownFilter, "Image files");
    QVERIFY(readOnlyShown);
  }

  // One sequence of uses of the dialog, as a person would go through them.
  void OpenRemembersAndLoads() {
    // Relative to the work folder that init made current.
    QVERIFY(QDir().mkpath("pictures/my.pictures"));
    const QString pictures = QDir(workDir_).absoluteFilePath("pictures");
    QVERIFY(Checkers(20, 10).save(pictures + "/first.png"));
    QVERIFY(Checkers(5, 5).save(pictures + "/my.pictures/second.png"));
    WriteFile(pictures + "/notes.txt", "not a picture");
    // A PNG's bytes under a name without extension; step 4 expects it to be refused with the
    // format message.
    WriteFile(pictures + "/my.pictures/picture", ReadFile(pictures + "/first.png"));

    QString presetName, openedIn, filter;
    // Records the dialog's state as it opens, before the chosen action types a new name.
    auto look = [&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      presetName = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
      openedIn = dialog->directory().absolutePath();
      filter = dialog->selectedNameFilter();
    };
    ModalDriver driver;
    // 1: a picture loads.
    driver.Then(ChooseFile(pictures + "/first.png"));
    form_->OpenClick();
    QVERIFY(ImageLoaded);
    QCOMPARE(form_->Image1->Picture().size(), QSize(20, 10));
    // Loading must leave the current directory as init set it, even though the dialog browsed
    // elsewhere.
    QCOMPARE(QDir::currentPath(), workDir_);

    // 2: the next use opens there with the name preset; a file that does not load changes nothing.
    driver.Then([&](QWidget* modal) {
      look(modal);
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      dialog->selectNameFilter("All files (*)");
      ChooseFile("notes.txt")(modal);
    });
    // The second queued action answers the message box raised for the refused file.
    driver.Then(PressKey(Qt::Key_Return));
    form_->OpenClick();
    QCOMPARE(openedIn, pictures);
    QVERIFY(presetName.endsWith("first.png"));
    // The box is the last window seen, because the dialog comes first.
    QCOMPARE(driver.Seen().last().text, "Unsupported image format");
    QCOMPARE(form_->Image1->Picture().size(), QSize(20, 10));
    QVERIFY(ImageLoaded);

    // 3: the type chosen last is kept; a typed name that does not exist comes back and fails.
    driver.Then([&](QWidget* modal) {
      look(modal);
      ChooseFile(pictures + "/missing.png")(modal);
    });
    driver.Then(PressKey(Qt::Key_Escape));
    form_->OpenClick();
    // The filter chosen in step 2 is preselected again.
    QCOMPARE(filter, "All files");
    QCOMPARE(driver.Seen().last().text, "Unsupported image format");

    // 4: a cancelled use changes nothing, and the next one presets no name.
    driver.Then([](QWidget* modal) { qobject_cast<QFileDialog*>(modal)->reject(); });
    form_->OpenClick();
    driver.Then([&](QWidget* modal) {
      look(modal);
      ChooseFile(pictures + "/my.pictures/picture")(modal);
    });
    driver.Then(CloseBox());
    form_->OpenClick();
    // After a cancelled use no name is preset, but the dialog still opens in the folder used last.
    QCOMPARE(presetName, QString());
    QCOMPARE(openedIn, pictures);
    QCOMPARE(driver.Seen().last().text, "Unsupported image format");

    // 5: a picture in a folder whose name has a full stop.
    driver.Then(ChooseFile(pictures + "/my.pictures/second.png"));
    form_->OpenClick();
    QCOMPARE(form_->Image1->Picture().size(), QSize(5, 5));
    QCOMPARE(QDir::currentPath(), workDir_);
    // Every modal window had an action, and every queued action was used.
    QCOMPARE(driver.Unexpected(), 0);
    QVERIFY(driver.AllUsed());
  }

  void NoImageLoaded() {
    // No table either: it must not be looked at.
    ModalDriver driver;
    driver.Then(PressKey(Qt::Key_Return));
    // A real mouse click, so the button's signal reaches the handler as it would for a user.
    QTest::mouseClick(form_->Run, Qt::LeftButton);
    QCOMPARE(driver.Seen().size(), 1);
    QCOMPARE(driver.Seen()[0].text, "No image loaded");
    QCOMPARE(driver.Seen()[0].role, "information");
    // No output file, or any other entry, appears in the work folder.
    QVERIFY(QDir(workDir_).isEmpty());
  }

  void FatalErrorsEndTheProgram_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    QByteArray tooMany;
    // 257 lines of two characters each.
    for (int i = 0; i < 257; ++i) tooMany += "ab\n";
    // A null QByteArray means no grayscale.txt is written at all; the "empty table" row writes a
    // file of zero bytes.
    QTest::newRow("no table") << QByteArray() << "Output.txt"
                              << "Grayscale.txt open error";
    QTest::newRow("257 lines") << tooMany << "Output.txt"
                               << "Too much gray levels in grayscale.txt";
    QTest::newRow("short line") << QByteArray("##\n+\n  \n") << "Output.txt"
                                << "grayscale.txt format error";
    QTest::newRow("empty table") << QByteArray("") << "Output.txt"
                                 << "grayscale.txt format error";
    // The output's folder does not exist.
    QTest::newRow("no such folder") << QByteArray("##\n  \n") << "missing/Output.txt"
                                    << "Output file open error";
    // The output name is an existing folder.
    QTest::newRow("a folder") << QByteArray("##\n  \n") << "folder"
                              << "Output file open error";
  }

  void FatalErrorsEndTheProgram() {
    QFETCH(QByteArray, table);
    QFETCH(QString, output);
    QFETCH(QString, message);
    // isNull separates "no file" from "empty file", which isEmpty would treat alike.
    if (!table.isNull()) WriteFile("grayscale.txt", table);
    // The table is checked before the question about this existing file would be asked.
    WriteFile("Output.txt", "old");
    QVERIFY(QDir().mkpath("folder"));
    const QImage picture = Checkers(4, 3);
    form_->Image1->SetPicture(PictureOf(picture));
    ImageLoaded = true;
    form_->Edit1->setText(output);
    // A snapshot of the folder, compared afterwards to show the failed run left no file behind.
    const QStringList before = QDir(workDir_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    ModalDriver driver;
    // Return dismisses the single information box.
    driver.Then(PressKey(Qt::Key_Return));
    int exitCode = -1;
    try {
      // The handler must end through the program-end handler, which throws; if it returns instead,
      // exitCode stays -1 and the comparison fails.
      form_->RunClick();
    } catch (const ProgramEnded& ended) {
      exitCode = ended.exitCode;
    }
    QCOMPARE(exitCode, 0);
    QCOMPARE(driver.Seen().size(), 1);
    QCOMPARE(driver.Seen()[0].text, message);
    QCOMPARE(driver.Seen()[0].role, "information");
    QCOMPARE(QDir(workDir_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(ReadFile("Output.txt"), "old");
    QCOMPARE(form_->Image1->Picture(), picture);
  }

  void OverwriteQuestionWithoutYesWritesNothing_data() {
    QTest::addColumn<ModalDriver::Action>("answer");
    // Index 1 is the second button, No on the question; Yes is button 0.
    QTest::newRow("No") << ClickButton(1);
    QTest::newRow("Escape") << PressKey(Qt::Key_Escape);
    QTest::newRow("close box") << CloseBox();
  }

  void OverwriteQuestionWithoutYesWritesNothing() {
    QFETCH(ModalDriver::Action, answer);
    WriteFile("grayscale.txt", "##\n  \n");
    WriteFile("Output.txt", "old contents");
    const QImage picture = Checkers(4, 3);
    form_->Image1->SetPicture(PictureOf(picture));
    ImageLoaded = true;

    ModalDriver driver;
    driver.Then(answer);
    // The same answer twice: the second question shows the first answer left the old file in
    // place.
    form_->RunClick();
    driver.Then(answer);
    form_->RunClick();
    // The table is read again at every click: one broken meanwhile is reported before the question.
    WriteFile("grayscale.txt", "#\n");
    // Return dismisses the format error box.
    driver.Then(PressKey(Qt::Key_Return));
    QVERIFY_THROWS_EXCEPTION(ProgramEnded, form_->RunClick());

    QCOMPARE(driver.Seen().size(), 3);
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(driver.Seen()[i].title, "Confirmation");
      QCOMPARE(driver.Seen()[i].text, "Overwrite the exsiting file?");
      QCOMPARE(driver.Seen()[i].role, "question");
    }
    QCOMPARE(driver.Seen()[2].text, "grayscale.txt format error");
    QCOMPARE(ReadFile("Output.txt"), "old contents");
    QCOMPARE(form_->Image1->Picture(), picture);
    // None of the three runs left a terminate request behind.
    QVERIFY(!tonquil::TerminateRequested());
  }

  void OutputNameIsCutTo255Bytes() {
    WriteFile("grayscale.txt", "##\n  \n");
    // 260 characters are typed, but only a file named by the first 255 exists, so the question
    // shows that the name was cut.
    const QString longName = QString(255, QChar('n')) + "-tail";
    WriteFile(QString(255, QChar('n')), "old");
    form_->Image1->SetPicture(PictureOf(Checkers(2, 2)));
    ImageLoaded = true;
    form_->Edit1->setText(longName);
    ModalDriver driver;
    // No, so nothing is written over the file.
    driver.Then(ClickButton(1));
    form_->RunClick();
    QCOMPARE(driver.Seen().size(), 1);
    QCOMPARE(driver.Seen()[0].title, "Confirmation");
  }

  void WriteFailureGoesToTheReport() {
    WriteFile("grayscale.txt", "##\n  \n");
    form_->Image1->SetPicture(PictureOf(Checkers(300, 300)));
    ImageLoaded = true;
    form_->Edit1->setText("/dev/full");
    ModalDriver driver;
    driver.Then(ClickButton(1));  // the question: /dev/full exists and is no folder
    driver.Then(ClickButton(0));  // the report: OK
    QTest::mouseClick(form_->Run, Qt::LeftButton);
    // Only the question was shown: the action queued for the report is still waiting for the next
    // run.
    QCOMPARE(driver.Seen().size(), 1);
    // No to the question: nothing painted.
    QCOMPARE(form_->Image1->Picture().pixel(1, 0), 0xff2040c0u);

    // The queue is now OK, OK, OK: the first answers Yes to the question, the second OK to the
    // report, and one is left over.
    driver.Then(ClickButton(0));
    driver.Then(ClickButton(0));
    QTest::mouseClick(form_->Run, Qt::LeftButton);
    QCOMPARE(driver.Seen().size(), 3);
    QCOMPARE(driver.Seen()[2].role, "error-report");
    // The error text, its full stop, a blank line, then the instructions.
    QVERIFY(driver.Seen()[2].text.startsWith("Disk Full.\n\nPress Ok"));
    // OK goes on: the window stays, the pixels painted before the failure stay gray.
    QVERIFY(!tonquil::TerminateRequested());
    const QRgb first = form_->Image1->Picture().pixel(0, 0);
    // Equal red, green and blue show that the pixel was painted gray.
    QCOMPARE(qRed(first), qGreen(first));
    QCOMPARE(qGreen(first), qBlue(first));
    QCOMPARE(driver.Unexpected(), 0);
  }

  // What the screen shows, not a fresh rendering: the gray rows must have been painted.
  void FailedWriteShowsTheGrayRows() {
    WriteFile("grayscale.txt", "##\n  \n");
    // Rows of 8002 bytes: the first 256 KiB block fails after 32 full rows.
    QImage red(4000, 300, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    form_->Image1->SetPicture(PictureOf(red));
    ImageLoaded = true;
    form_->Edit1->setText("/dev/full");
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
    // Lets the first paint reach the screen before anything is grabbed.
    QTest::qWait(50);

    const auto onScreen = [this](int y) {
      const QPoint at = form_->Image1->mapTo(form_, QPoint(10, y));
      // The screen is grabbed, so the result is what was painted, not what a fresh rendering would
      // give.
      return form_->screen()->grabWindow(form_->winId()).toImage().pixel(at);
    };
    QCOMPARE(onScreen(10), qRgb(255, 0, 0));
    QRgb duringReport = 0;
    ModalDriver driver;
    driver.Then(ClickButton(0));  // Yes to the question
    // The second modal is the error report; the screen is read while it is up, after a short wait
    // for pending paints.
    driver.Then([&](QWidget* report) {
      QTest::qWait(50);
      duringReport = onScreen(10);
      ClickButton(0)(report);
    });
    QTest::mouseClick(form_->Run, Qt::LeftButton);
    QCOMPARE(driver.Seen().size(), 2);
    QCOMPARE(driver.Seen()[1].role, "error-report");
    // Row 10 is within the first 32 rows, so it was painted before the write failed; row 100 is
    // beyond them and keeps its loaded colour.
    QCOMPARE(duringReport, qRgb(85, 85, 85));
    QTest::qWait(50);
    QCOMPARE(onScreen(10), qRgb(85, 85, 85));
    QCOMPARE(onScreen(100), qRgb(255, 0, 0));
  }

 private:
  // One temporary directory for the whole run, removed when the test object is destroyed.
  QTemporaryDir scratch_;
  QString startDir_;
  QString workDir_;
  int runNumber_ = 0;
  // Owned by the test: made in init and deleted in cleanup.
  TForm1* form_ = nullptr;
};

// Creates the application object that widgets need and runs every private slot as a test.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
