#pragma once

#include <QFileDialog>
#include <QPointer>
#include <optional>
#include <string>

#include "ui/open_dialog_memory.h"

class QCompleter;
class QLineEdit;

// OpenDialog1 on Qt's own file dialog, with the memory of ui/open_dialog_memory.h, and without two
// habits of its name box: its completion list stays up after the
// dialog has closed (or comes up then, when the folder's listing arrives late), where it holds
// the mouse and takes the next click in the window; and a folder typed there and confirmed stays
// in it once the dialog has moved there, so the name typed next is appended to it.
class OpenFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  OpenFileDialog(QWidget* parent, const QString& caption);

  // The full name chosen, in UTF-8; nothing when the user cancelled.
  std::optional<std::string> Execute();

  void accept() override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* NameEdit() const;
  void FitColumns();

  QPointer<QCompleter> completer_;
  bool fitted_ = false;
  tonquil::OpenDialogMemory memory_;
};
