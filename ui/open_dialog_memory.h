#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tonquil {

// Where one use of the open dialog starts. Names are UTF-8.
struct DialogStart {
  std::string folder;  // empty: wherever the toolkit's dialog opens by itself
  std::string name;    // what its name box holds: empty, or the full name of a file
};

// OpenDialog1's memory, for as long as the dialog lives: each use opens in the folder of the file
// chosen last with that file's name preset; after a cancel the name box is empty and the folder
// stays. The toolkit's dialog is shown through `show`, which returns the full name chosen, or
// nothing when the user cancelled or the dialog could not be shown.
class OpenDialogMemory {
 public:
  using ShowDialog = std::function<std::optional<std::string>(const DialogStart& start)>;

  std::optional<std::string> Use(const ShowDialog& show);

 private:
  std::string lastFile_;
  bool lastCancelled_ = false;
};

}  // namespace tonquil
