#include "ui/open_dialog_memory.h"

#include "platform/file_names.h"

namespace tonquil {

std::optional<std::string> OpenDialogMemory::Use(const ShowDialog& show) {
  DialogStart start;
  // The folder with its separator, so that a root ("/", "C:\") stays one.
  start.folder = lastFile_.substr(0, lastFile_.size() - OwnFileName(lastFile_).size());
  if (!lastCancelled_) start.name = lastFile_;
  std::optional<std::string> chosen = show(start);
  lastCancelled_ = !chosen.has_value();
  if (chosen) lastFile_ = *chosen;
  return chosen;
}

}  // namespace tonquil
