/*
 * Builds the Qt box from a BoxContent: an icon beside plain text, above a centred row of buttons,
 * in a layout that fixes the window's size. Run seeds the answer with the close answer, runs the
 * modal loop and then gives the keyboard back. A button click, Escape, a lone button letter and
 * the close box all go through Choose, which stores the answer and ends the loop.
 */
#include "ui/qt/box_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace tonquil {
namespace {

// Error, and any value outside the three named cases, reaches the critical icon below.
QStyle::StandardPixmap PixmapOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return QStyle::SP_MessageBoxInformation;
    case BoxIcon::Question:
      return QStyle::SP_MessageBoxQuestion;
    case BoxIcon::Error:
      break;
  }
  return QStyle::SP_MessageBoxCritical;
}

}  // namespace

BoxDialog::BoxDialog(const BoxContent& content)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      icon_(content.icon),
      escapeAnswer_(content.escapeAnswer),
      closeAnswer_(content.closeAnswer) {
  setWindowTitle(QString::fromStdString(content.caption));
  setWindowRole(QString::fromStdString(content.role));
  setModal(true);

  auto* iconLabel = new QLabel(this);
  iconLabel->setObjectName("icon");
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  iconLabel->setPixmap(
      style()->standardIcon(PixmapOf(content.icon), nullptr, this).pixmap(iconSize));
  iconLabel->setAlignment(Qt::AlignTop);

  auto* textLabel = new QLabel(this);
  textLabel->setObjectName("text");
  textLabel->setTextFormat(Qt::PlainText);
  // Each carriage return becomes a newline, so "A\rB" shows as two lines in the plain-text label.
  textLabel->setText(
      QString::fromStdString(content.text).replace(QLatin1Char('\r'), QLatin1Char('\n')));

  auto* body = new QHBoxLayout;
  body->addWidget(iconLabel);
  body->addSpacing(8);
  body->addWidget(textLabel, 1);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (int i = 0; i < static_cast<int>(content.buttons.size()); ++i) {
    auto* button = new QPushButton(QString::fromStdString(content.buttons[i]), this);
    // Each button captures its own index, so a click on the second answers 1, whatever Escape or
    // the close box would answer.
    connect(button, &QPushButton::clicked, this, [this, i] { Choose(i); });
    row->addWidget(button);
    buttons_.append(button);
  }
  row->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(body);
  layout->addSpacing(8);
  layout->addLayout(row);

  // A default out of range, or a box without buttons, leaves no default button and the focus where
  // Qt puts it.
  if (content.defaultButton >= 0 && content.defaultButton < buttons_.size()) {
    buttons_[content.defaultButton]->setDefault(true);
    buttons_[content.defaultButton]->setFocus();
  }
}

int RunBox(const BoxContent& content) {
  BoxDialog box(content);
  return box.Run();
}

int BoxDialog::Run() {
  // Any end of the loop that does not pass through Choose keeps the close answer.
  answer_ = closeAnswer_;
  const QPointer<QWidget> before = QApplication::activeWindow();
  exec();
  // Without a window manager nobody else gives the keyboard back to the window that had it.
  if (before != nullptr) before->activateWindow();
  return answer_;
}

QString BoxDialog::Text() const { return findChild<QLabel*>("text")->text(); }

// Centred once the layout has fixed the size, just before the box appears.
void BoxDialog::showEvent(QShowEvent* event) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->geometry().center() - rect().center());
  }
  QDialog::showEvent(event);
}

void BoxDialog::keyPressEvent(QKeyEvent* event) {
  // Shift is let through so that a capital letter still presses its button; Escape counts only
  // without modifiers.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::ShiftModifier) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      Choose(escapeAnswer_);
      return;
    }
    // A button's letter alone presses it, as in the boxes of Windows; Alt with the letter is the
    // button's own shortcut.
    if (const int button = ButtonOfLetter(event->text()); button >= 0) {
      buttons_[button]->click();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

// The button whose caption marks `letter` with "&", case ignored; -1 for none.
int BoxDialog::ButtonOfLetter(const QString& letter) const {
  // Only a single letter or digit can pick a button. For example "y" matches "&Yes" through the
  // folded "Y" and gives index 0. When two captions mark the same letter, the first one wins.
  if (letter.size() != 1 || !letter[0].isLetterOrNumber()) return -1;
  for (int i = 0; i < buttons_.size(); ++i) {
    const QString caption = buttons_[i]->text();
    const qsizetype mark = caption.indexOf(QLatin1Char('&'));
    if (mark >= 0 && mark + 1 < caption.size() &&
        caption[mark + 1].toCaseFolded() == letter[0].toCaseFolded()) {
      return i;
    }
  }
  return -1;
}

// Reached through the close box (and any other dismissal that is not a button or Escape).
void BoxDialog::reject() { Choose(closeAnswer_); }

void BoxDialog::Choose(int answer) {
  answer_ = answer;
  // kNoAnswer ends the loop as Rejected and any other answer as Accepted; Run returns answer_
  // either way.
  done(answer == kNoAnswer ? QDialog::Rejected : QDialog::Accepted);
}

}  // namespace tonquil
