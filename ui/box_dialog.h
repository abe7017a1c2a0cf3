#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QPushButton;

namespace tonquil {

enum class BoxIcon { Information, Question, Error };

// The answers a box can give, by button index; kNoAnswer when dismissed without one.
inline constexpr int kNoAnswer = -1;

struct BoxContent {
  QString caption;
  QString text;  // a carriage return starts a new line
  BoxIcon icon = BoxIcon::Information;
  QStringList buttons;
  int defaultButton = 0;
  int escapeAnswer = 0;
  int closeAnswer = kNoAnswer;  // what the title-bar close box stands for
  QString role;                 // the X11 window role, so a driver can tell the boxes apart
};

// A modal, fixed-size box centred on the primary screen with an icon, a text and buttons.
class BoxDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BoxDialog(const BoxContent& content);

  // Shows the box and waits; returns the index of the button chosen, or the box's answer for
  // Escape or the close box.
  int Run();

  BoxIcon Icon() const { return icon_; }
  QString Text() const;
  const QList<QPushButton*>& Buttons() const { return buttons_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void Choose(int answer);

  BoxIcon icon_;
  int escapeAnswer_;
  int closeAnswer_;
  int answer_ = kNoAnswer;
  QList<QPushButton*> buttons_;
};

}  // namespace tonquil
