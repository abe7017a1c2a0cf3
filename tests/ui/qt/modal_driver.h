#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "tests/ui/box_driver.h"

// What a test saw of one modal window: a box, or only the title of another.
struct SeenModal {
  QString title;
  QString text;
  QString role;
  QStringList buttons;
  int defaultButton = -1;
  int icon = -1;
  bool fixedSize = false;
  bool centred = false;
  bool modal = false;
};

// Plays the user on Qt, for the boxes and the file dialog: each modal window that comes up is
// handed to the next queued action, which must dismiss it. A window with no action left is
// dismissed with Escape and noted as unexpected.
class ModalDriver : public QObject {
 public:
  using Action = std::function<void(QWidget*)>;

  ModalDriver();

  void Then(Action action) { actions_.append(std::move(action)); }
  const QList<SeenModal>& Seen() const { return seen_; }
  int Unexpected() const { return unexpected_; }
  bool AllUsed() const { return actions_.isEmpty(); }

 private:
  void Poll();

  QTimer timer_;
  QList<Action> actions_;
  QList<SeenModal> seen_;
  QPointer<QWidget> current_;
  int unexpected_ = 0;
};

// Actions on a message box.
ModalDriver::Action PressKey(int key);
ModalDriver::Action ClickButton(int index);
ModalDriver::Action CloseBox();

using tonquil::test::ProgramEnded;
using tonquil::test::ThrowProgramEnded;
