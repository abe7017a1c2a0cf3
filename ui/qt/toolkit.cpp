#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include "ui/toolkit.h"

namespace tonquil {
namespace {

QEventLoop* mainLoop = nullptr;

}  // namespace

void ReleaseMouseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

// A loop of our own rather than QApplication::exec(), so that stopping it leaves the loops of
// the boxes running: QCoreApplication::exit() would end those too.
int RunEventLoop() {
  QEventLoop loop;
  mainLoop = &loop;
  const int code = loop.exec();
  mainLoop = nullptr;
  // What QCoreApplication::exec() does on its way out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return code;
}

void StopEventLoop() {
  // Queued behind what is already posted, so those events are still handled.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [] {
        if (mainLoop != nullptr) mainLoop->exit(0);
      },
      Qt::QueuedConnection);
}

}  // namespace tonquil
