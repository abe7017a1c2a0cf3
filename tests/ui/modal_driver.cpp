/*
 * A Qt timer polls every 10 ms for the active modal window, records what it shows, and hands it to
 * the next queued action; with no action left, it presses Escape on the window and counts it as
 * unexpected.
 */
#include "tests/ui/modal_driver.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "ui/qt/box_dialog.h"

ModalDriver::ModalDriver() {
  connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
  timer_.start(10);
}

void ModalDriver::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // current_ marks the window an action is working on, so a poll that fires inside that action's
  // nested event loop does not handle the same window twice.
  if (modal == nullptr || !modal->isVisible() || modal == current_) return;
  current_ = modal;
  if (auto* box = qobject_cast<tonquil::BoxDialog*>(modal)) {
    SeenBox seen{box->windowTitle(),           box->Text(), box->windowRole(), {}, -1,
                 static_cast<int>(box->Icon())};
    for (int i = 0; i < box->Buttons().size(); ++i) {
      seen.buttons.append(box->Buttons()[i]->text());
      if (box->Buttons()[i]->isDefault()) seen.defaultButton = i;
    }
    seen_.append(seen);
  } else {
    seen_.append({modal->windowTitle(), {}, {}, {}, -1, -1});
  }
  if (actions_.isEmpty()) {
    ++unexpected_;
    QTest::keyClick(modal, Qt::Key_Escape);
  } else {
    const Action action = actions_.takeFirst();
    action(modal);
  }
  // Cleared only after the action returns, so the guard covers the whole time the action runs.
  current_ = nullptr;
}

ModalDriver::Action PressKey(int key) {
  return [key](QWidget* box) { QTest::keyClick(box, static_cast<Qt::Key>(key)); };
}

ModalDriver::Action ClickButton(int index) {
  return [index](QWidget* box) {
    QTest::mouseClick(qobject_cast<tonquil::BoxDialog*>(box)->Buttons().at(index), Qt::LeftButton);
  };
}

ModalDriver::Action CloseBox() {
  return [](QWidget* box) { box->close(); };
}

void ThrowProgramEnded(int exitCode) { throw ProgramEnded(exitCode); }
