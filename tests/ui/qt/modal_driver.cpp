/*
 * Plays the user on Qt through a timer. Every 10 ms Poll takes the active modal widget, records
 * what it shows and hands it to the next queued action; with no action left, it presses Escape and
 * counts the window as unexpected. The timer keeps firing while a modal window runs its own event
 * loop, so the driver still acts while a test is blocked inside a dialog. A BoxDriver over it, a
 * mouse-grabbing window, a queued call and a throwing program-end handler give the tests shared by
 * all toolkits their hooks on Qt.
 */
#include "tests/ui/qt/modal_driver.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <utility>

#include "ui/qt/box_dialog.h"

ModalDriver::ModalDriver() {
  connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
  timer_.start(10);
}

void ModalDriver::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // current_ keeps a window from being handled twice while its action is still running, for
  // example when the action waits and the timer fires again; it is cleared once the action
  // returns.
  if (modal == nullptr || !modal->isVisible() || modal == current_) return;
  current_ = modal;
  if (auto* box = qobject_cast<tonquil::BoxDialog*>(modal)) {
    SeenModal seen{box->windowTitle(),           box->Text(), box->windowRole(), {}, -1,
                   static_cast<int>(box->Icon())};
    for (int i = 0; i < box->Buttons().size(); ++i) {
      seen.buttons.append(box->Buttons()[i]->text());
      if (box->Buttons()[i]->isDefault()) seen.defaultButton = i;
    }
    seen.fixedSize = box->minimumSize() == box->maximumSize();
    seen.modal = box->isModal();
    // Within the width of a frame: the frame's size is known only once it is on screen.
    const QPoint offset =
        box->frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    seen.centred = std::abs(offset.x()) <= 4 && std::abs(offset.y()) <= 4;
    seen_.append(seen);
  } else {
    // Any other modal, such as the file dialog, records only its title; -1 marks the default
    // button and icon as absent.
    seen_.append({modal->windowTitle(), {}, {}, {}, -1, -1});
  }
  if (actions_.isEmpty()) {
    ++unexpected_;
    // Escape keeps a forgotten action from leaving the test blocked in a modal loop.
    QTest::keyClick(modal, Qt::Key_Escape);
  } else {
    // The action is taken off the queue before it runs, so a window it opens finds the next action
    // ready.
    const Action action = actions_.takeFirst();
    action(modal);
  }
  current_ = nullptr;
}

ModalDriver::Action PressKey(int key) {
  return [key](QWidget* box) { QTest::keyClick(box, static_cast<Qt::Key>(key)); };
}

ModalDriver::Action ClickButton(int index) {
  return [index](QWidget* box) {
    // Only for BoxDialog windows; the index counts from the first button.
    QTest::mouseClick(qobject_cast<tonquil::BoxDialog*>(box)->Buttons().at(index), Qt::LeftButton);
  };
}

ModalDriver::Action CloseBox() {
  return [](QWidget* box) { box->close(); };
}

// The boxes' tests that every toolkit shares, on Qt.
namespace tonquil::test {
namespace {

class QtBoxDriver final : public BoxDriverOver<ModalDriver> {
 public:
  QtBoxDriver()
      : BoxDriverOver({PressKey(Qt::Key_Return), PressKey(Qt::Key_Escape), ::CloseBox(),
                       ClickButton(0), ClickButton(1)}) {}

  std::vector<SeenBox> Seen() const override {
    std::vector<SeenBox> boxes;
    for (const SeenModal& modal : native_.Seen()) {
      SeenBox& box = boxes.emplace_back();
      box.caption = modal.title.toStdString();
      box.text = modal.text.toStdString();
      for (const QString& button : modal.buttons) box.buttons.push_back(button.toStdString());
      box.defaultButton = modal.defaultButton;
      if (modal.icon >= 0) box.icon = static_cast<BoxIcon>(modal.icon);
      box.fixedSize = modal.fixedSize;
      box.centred = modal.centred;
    }
    return boxes;
  }
};

class HeldButton final : public HeldMouse {
 public:
  HeldButton() : button_("held") {
    button_.show();
    if (QTest::qWaitForWindowExposed(&button_)) button_.grabMouse();
  }

 private:
  QPushButton button_;
};

}  // namespace

std::unique_ptr<BoxDriver> StartBoxDriver() { return std::make_unique<QtBoxDriver>(); }

std::unique_ptr<HeldMouse> HoldMouseInAWindow() { return std::make_unique<HeldButton>(); }

bool MouseHeld() { return QWidget::mouseGrabber() != nullptr; }

void PostToEventLoop(std::function<void()> call) {
  // Queued, so the call runs once control is back in the event loop, not now.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

void ThrowProgramEnded(int exitCode) { throw ProgramEnded(exitCode); }

}  // namespace tonquil::test
