#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>

// What a test saw of one modal box.
struct SeenBox {
  QString title;
  QString text;
  QString role;
  QStringList buttons;
  int defaultButton = -1;
  int icon = -1;
};

// Plays the user: each modal window that comes up is handed to the next queued action, which
// must dismiss it. A window with no action left is dismissed with Escape and noted as unexpected.
class ModalDriver : public QObject {
 public:
  using Action = std::function<void(QWidget*)>;

  ModalDriver();

  void Then(Action action) { actions_.append(std::move(action)); }
  const QList<SeenBox>& Seen() const { return seen_; }
  int Unexpected() const { return unexpected_; }
  bool AllUsed() const { return actions_.isEmpty(); }

 private:
  void Poll();

  QTimer timer_;
  QList<Action> actions_;
  QList<SeenBox> seen_;
  QPointer<QWidget> current_;
  int unexpected_ = 0;
};

// Actions on a message box.
ModalDriver::Action PressKey(int key);
ModalDriver::Action ClickButton(int index);
ModalDriver::Action CloseBox();

// What EndProgram does under test: it throws this instead of ending the process.
struct ProgramEnded : std::runtime_error {
  explicit ProgramEnded(int code) : std::runtime_error("program ended"), exitCode(code) {}
  int exitCode;
};
void ThrowProgramEnded(int exitCode);
