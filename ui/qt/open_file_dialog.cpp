#include "ui/qt/open_file_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileInfo>
#include <QLineEdit>

OpenFileDialog::OpenFileDialog(QWidget* parent, const QString& caption)
    : QFileDialog(parent, caption) {
  setOption(QFileDialog::DontUseNativeDialog);
}

QLineEdit* OpenFileDialog::NameEdit() const { return findChild<QLineEdit*>("fileNameEdit"); }

// A confirmed folder is entered rather than chosen; the name box is then emptied for the name of
// a file in it, as the Windows dialog does.
void OpenFileDialog::accept() {
  const QStringList chosen = selectedFiles();
  const bool folder = chosen.size() == 1 && QFileInfo(chosen.constFirst()).isDir();
  QFileDialog::accept();
  if (folder && isVisible()) {
    if (QLineEdit* nameEdit = NameEdit()) {
      nameEdit->clear();
      // Its suggestions were for the folder's name, which is gone.
      if (QCompleter* completer = nameEdit->completer()) completer->popup()->hide();
    }
  }
}

// While the dialog is away its name box has no completer: that hides the list and keeps a late
// listing from showing it again.
void OpenFileDialog::done(int result) {
  QFileDialog::done(result);
  if (QLineEdit* nameEdit = NameEdit()) {
    if (completer_ == nullptr) completer_ = nameEdit->completer();
    nameEdit->setCompleter(nullptr);
  }
}

void OpenFileDialog::showEvent(QShowEvent* event) {
  if (QLineEdit* nameEdit = NameEdit(); nameEdit != nullptr && completer_ != nullptr) {
    nameEdit->setCompleter(completer_);
  }
  QFileDialog::showEvent(event);
}
