#include "unit1.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <string>

#include "convert_picture.h"
#include "fatal_errors.h"
#include "gray_table.h"
#include "load_picture.h"
#include "message_boxes.h"
#include "open_file_dialog.h"
#include "program_end.h"
#include "report_error.h"

TForm1* Form1 = nullptr;
bool ImageLoaded = false;

namespace {

// The name goes to the system as its bytes; a directory of that name is not a file to overwrite.
bool IsExistingFile(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setupUi(this);

  OpenDialog1 = new OpenFileDialog(this, QStringLiteral("Open image file"));
  OpenDialog1->setObjectName("OpenDialog1");
  // Qt's own dialog, because the read-only check box goes into its layout.
  OpenDialog1->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                          QFileDialog::DontConfirmOverwrite);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name that does not exist is returned like any other.
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  OpenDialog1->setNameFilters(
      {QStringLiteral("Image files (*.png *.jpg)"), QStringLiteral("All files (*)")});
  readOnlyCheck_ = new QCheckBox(QStringLiteral("Open read-only"), OpenDialog1);
  readOnlyCheck_->setObjectName("readOnlyCheck");
  if (auto* grid = qobject_cast<QGridLayout*>(OpenDialog1->layout())) {
    grid->addWidget(readOnlyCheck_, grid->rowCount(), 0, 1, -1);
  }

  FormCreate();
}

void TForm1::FormCreate() { ImageLoaded = false; }

void TForm1::on_Open_clicked() {
  tonquil::HandleEvent([this] { OpenClick(); });
}

void TForm1::on_Run_clicked() {
  tonquil::HandleEvent([this] { RunClick(); });
}

bool TForm1::RunOpenDialog(QString& fileName) {
  if (!lastChosenFile_.isEmpty()) {
    OpenDialog1->setDirectory(QFileInfo(lastChosenFile_).absolutePath());
    if (lastUseCancelled_) {
      // selectFile() ignores an empty name; the name box of Qt's own dialog is cleared directly.
      if (auto* nameEdit = OpenDialog1->findChild<QLineEdit*>("fileNameEdit")) nameEdit->clear();
    } else {
      OpenDialog1->selectFile(lastChosenFile_);
    }
  }
  const bool confirmed =
      OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty();
  lastUseCancelled_ = !confirmed;
  if (!confirmed) return false;
  fileName = OpenDialog1->selectedFiles().constFirst();
  lastChosenFile_ = fileName;
  return true;
}

void TForm1::OpenClick() {
  QString fileName;
  if (!RunOpenDialog(fileName)) return;
  try {
    Image1->SetPicture(tonquil::LoadPicture(fileName));
    ImageLoaded = true;
  } catch (...) {
    tonquil::ShowInformation(QStringLiteral("Unsupported image format"));
  }
}

void TForm1::RunClick() {
  if (!ImageLoaded) {
    tonquil::ShowInformation(QStringLiteral("No image loaded"));
    return;
  }
  tonquil::GrayLevels levels;
  try {
    levels = tonquil::LoadGrayTable();
  } catch (const tonquil::FatalError& error) {
    tonquil::ShowInformation(QString::fromUtf8(error.what()));
    tonquil::EndProgram(0);
  }
  const std::string outputName = tonquil::OutputNameFromText(Edit1->text().toUtf8().toStdString());
  if (IsExistingFile(outputName) &&
      tonquil::AskQuestion(QStringLiteral("Overwrite the exsiting file?"),
                           QStringLiteral("Confirmation")) != tonquil::Answer::Yes) {
    return;
  }
  try {
    tonquil::ConvertPicture(tonquil::ViewOf(Image1->Picture()), levels, outputName);
  } catch (const tonquil::OutputOpenError& error) {
    tonquil::ShowInformation(QString::fromUtf8(error.what()));
    tonquil::EndProgram(0);
  } catch (...) {
    // The rows converted before a failed write are gray; they show while the report is up.
    Image1->update();
    throw;
  }
  Image1->update();
  tonquil::ShowInformation(QStringLiteral("Converted successfully"));
  Form1->close();
}

// Placed before the native window exists, so that the position is the frame's corner and the
// window manager fits the frame, whose size is not known yet, from there.
void TForm1::setVisible(bool visible) {
  if (visible && !isVisible()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      move(area.x() + (area.width() - 372) / 2, area.y() + (area.height() - 314) / 2);
    }
  }
  QWidget::setVisible(visible);
}

// The main window never closes by itself: its close asks the application to terminate, and the
// window goes when the program ends.
void TForm1::closeEvent(QCloseEvent* event) {
  event->ignore();
  tonquil::RequestTermination();
}
