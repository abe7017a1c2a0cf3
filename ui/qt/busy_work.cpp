#include "ui/busy_work.h"

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

namespace tonquil {

BusyWait::BusyWait() : wake_(QAbstractEventDispatcher::instance()) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyWait::~BusyWait() { QApplication::restoreOverrideCursor(); }

void BusyWait::Done() {
  done_ = true;
  // Wakes the wait below; a wake-up that comes before the wait is kept for it.
  if (wake_ != nullptr) static_cast<QAbstractEventDispatcher*>(wake_)->wakeUp();
}

// Qt keeps the input it skips (the close request too) and hands it out first, in its order, once
// input is taken again.
void BusyWait::PaintUntilDone() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  while (!done_) {
    // What was asked of the server so far (the dialog's going, what was painted) goes to it
    // before the wait: Qt's wait sends nothing, and the next event may come only after the load.
    if (x11 != nullptr && x11->connection() != nullptr) xcb_flush(x11->connection());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace tonquil
