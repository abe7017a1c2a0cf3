#pragma once

#include <QFileDialog>
#include <QPointer>

class QCompleter;
class QLineEdit;

// Qt's own file dialog, without the habit of its name box's completion list to stay up after the
// dialog has closed (or to come up then, when the folder's listing arrives late), where it holds
// the mouse and takes the next click in the window.
class OpenFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  OpenFileDialog(QWidget* parent, const QString& caption);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* NameEdit() const;

  QPointer<QCompleter> completer_;
};
