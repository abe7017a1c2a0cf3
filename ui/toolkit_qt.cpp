#include <QCoreApplication>
#include <QWidget>

#include "toolkit.h"

namespace tonquil {

void ReleaseMouseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

void StopEventLoop() {
  // Queued behind what is already posted, so those events are still handled; exit() rather than
  // quit(), which would ask the windows to close again.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace tonquil
