#include "ui/qt/unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <optional>
#include <string>
#include <utility>

#include "picture/load_picture.h"
#include "ui/busy_work.h"
#include "ui/message_boxes.h"
#include "ui/program_end.h"
#include "ui/qt/open_file_dialog.h"
#include "ui/report_error.h"

TForm1* Form1 = nullptr;

namespace {

// The stored filter is "description|patterns|..." with patterns split by ";", as on Windows,
// where "*.*" lists every file; Qt writes that "*".
QStringList NameFilters(const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'));
    for (QString& pattern : patterns) {
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    }
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setupUi(this);
  // The first focus goes where the tab order starts, as on Windows.
  Open->setFocus();

  OpenDialog1 = new OpenFileDialog(this, property("openDialogTitle").toString());
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name that does not exist is returned like any other.
  OpenDialog1->setFileMode(QFileDialog::AnyFile);
  OpenDialog1->setNameFilters(NameFilters(property("openDialogFilter").toString()));
  readOnlyCheck_ = new QCheckBox(QStringLiteral("Open read-only"), OpenDialog1);
  readOnlyCheck_->setObjectName("readOnlyCheck");
  if (auto* grid = qobject_cast<QGridLayout*>(OpenDialog1->layout())) {
    grid->addWidget(readOnlyCheck_, grid->rowCount(), 0, 1, -1);
  }

  // Close requests from the window system, in their order among the clicks and keys.
  closeRequestFilter_ = std::make_unique<CloseRequestFilter>(this, [this] { close(); });

  FormCreate();
}

void TForm1::FormCreate() { tonquil::FormCreate(); }

void TForm1::OpenClick() { tonquil::OpenClick(*this); }

void TForm1::RunClick() { tonquil::RunClick(*this); }

void TForm1::on_Open_clicked() {
  tonquil::HandleEvent([this] { OpenClick(); });
}

void TForm1::on_Run_clicked() {
  tonquil::HandleEvent([this] { RunClick(); });
}

bool TForm1::RunOpenDialog(std::string& fileName) {
  const std::optional<std::string> chosen = OpenDialog1->Execute();
  // Without a window manager nobody else gives the keyboard back to the window.
  activateWindow();
  if (!chosen) return false;
  fileName = *chosen;
  return true;
}

// A large picture takes seconds: meanwhile the window repaints what the dialog uncovered.
void TForm1::LoadIntoImage(const std::string& fileName) {
  tonquil::RgbPicture picture;
  tonquil::RunBusy([&] { picture = tonquil::LoadPicture(fileName); });
  Image1->SetPicture(std::move(picture));
}

tonquil::PixelView TForm1::ImagePixels() { return tonquil::ViewOf(Image1->Held()); }

void TForm1::RepaintImage() { Image1->update(); }

std::string TForm1::OutputText() { return Edit1->text().toStdString(); }

// Through the global, as the handlers close the one main window.
void TForm1::CloseForm() { Form1->close(); }

// Placed before the native window exists, so that the position is the frame's corner and the
// window manager fits the frame, whose size is not known yet, from there.
void TForm1::setVisible(bool visible) {
  if (visible && !isVisible()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      // The size is unit1.ui's, which setupUi gave the window.
      move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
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
