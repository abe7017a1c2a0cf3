// The desktop program's entry with Qt.
#include <QApplication>
#include <QIcon>

#include "platform/standard_descriptors.h"
#include "ui/qt/unit1.h"
#include "ui/toolkit.h"

int main(int argc, char* argv[]) {
  // Before the display connection is opened, so it cannot become standard output.
  tonquil::ReserveStandardDescriptors();
  // A reader that went away or a file size limit is a failed write for the error report, not
  // the end of the program.
  tonquil::FailWritesInsteadOfSignals(true);
  QApplication application(argc, argv);
  // The event loop ends by the main window's close request alone, never by a box closing.
  application.setQuitOnLastWindowClosed(false);
  // From the program's own resources (tonquil.qrc); also the icon of every window.
  application.setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));

  Form1 = new TForm1;
  Form1->show();
  Form1->raise();
  Form1->activateWindow();
  // Until the main window's close request, and the events already waiting behind it.
  tonquil::RunEventLoop();

  // The window goes without being asked whether it may close.
  delete Form1;
  Form1 = nullptr;
  return 0;
}
