#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/box_content.h"

class QPushButton;

namespace tonquil {

// The box of RunBox on Qt: an icon, a text and buttons.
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
  int ButtonOfLetter(const QString& letter) const;

  BoxIcon icon_;
  int escapeAnswer_;
  int closeAnswer_;
  int answer_ = kNoAnswer;
  QList<QPushButton*> buttons_;
};

}  // namespace tonquil
