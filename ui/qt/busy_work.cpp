#include "ui/busy_work.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>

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
  while (!done_) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace tonquil
