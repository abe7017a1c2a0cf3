#include <QApplication>
#include <QIcon>

#include "unit1.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The event loop ends by the main window's close request alone, never by a box closing.
  application.setQuitOnLastWindowClosed(false);
  // From the program's own resources (tonquil.qrc); also the icon of every window.
  application.setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));

  Form1 = new TForm1;
  Form1->show();
  Form1->raise();
  Form1->activateWindow();
  application.exec();

  // The window goes without being asked whether it may close.
  delete Form1;
  Form1 = nullptr;
  return 0;
}
