#include "ui/qt/open_file_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

OpenFileDialog::OpenFileDialog(QWidget* parent, const QString& caption)
    : QFileDialog(parent, caption) {
  // Qt's own dialog, whose name box this class reaches, and whose layout takes the window's
  // read-only check box.
  setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
             QFileDialog::DontConfirmOverwrite);
}

std::optional<std::string> OpenFileDialog::Execute() {
  return memory_.Use([this](const tonquil::DialogStart& start) -> std::optional<std::string> {
    if (!start.folder.empty()) setDirectory(QString::fromStdString(start.folder));
    if (!start.name.empty()) {
      selectFile(QString::fromStdString(start.name));
    } else if (QLineEdit* nameEdit = NameEdit()) {
      // selectFile() ignores an empty name.
      nameEdit->clear();
    }
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return std::nullopt;
    return selectedFiles().constFirst().toStdString();
  });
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
      // Its suggestions were for the folder's name, which is gone; with the name forgotten, a
      // listing that arrives late brings them back no more.
      if (QCompleter* completer = nameEdit->completer()) {
        completer->setCompletionPrefix(QString());
        completer->popup()->hide();
      }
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
  if (!fitted_) {
    fitted_ = true;
    FitColumns();
  }
  QFileDialog::showEvent(event);
}

// Qt's own widths cut the columns short at the default font ("14….MiB", "PN…ge", "Com…"): the
// size, type and date take the width of what they show, the name the rest, and the dialog opens
// wide enough for them with a name of 30 characters beside the side list.
void OpenFileDialog::FitColumns() {
  const QFontMetrics metrics = fontMetrics();
  int wanted = 0;
  auto* sideList = findChild<QListView*>("sidebar");
  auto* splitter = findChild<QSplitter*>("splitter");
  int sideWidth = 0;
  if (sideList != nullptr) {
    sideWidth =
        sideList->sizeHintForColumn(0) + 2 * sideList->frameWidth() + metrics.averageCharWidth();
    sideList->setMinimumWidth(sideWidth);
  }
  if (auto* list = findChild<QTreeView*>("treeView")) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column) {
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    const QString date =
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    // Each column's text with the room Qt leaves around it.
    const int padding = 2 * metrics.averageCharWidth() + list->iconSize().width();
    for (const QString& text : {QString(30, QLatin1Char('x')), QStringLiteral("1023.0 MiB"),
                                QStringLiteral("PNG image"), date}) {
      wanted += metrics.horizontalAdvance(text) + padding;
    }
    wanted += sideWidth + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
  }
  // The dialog's margins and the splitter's handle, as far as its own size hint leaves them.
  wanted += width() - (splitter != nullptr ? splitter->width() : 0);
  if (wanted > width()) resize(wanted, height());
  if (splitter != nullptr && sideWidth > 0) splitter->setSizes({sideWidth, wanted});
}
