#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "ui/open_dialog_memory.h"

// OpenDialog1 on the system's open dialog, with the memory of ui/open_dialog_memory.h; it also
// remembers the type chosen last.
class OpenDialog {
 public:
  OpenDialog(std::wstring title, const std::wstring& storedFilter);

  // False when the user cancelled or the dialog could not be shown; otherwise `fileName` is the
  // full name chosen, in UTF-8.
  bool Execute(HWND owner, std::string& fileName);

  const std::wstring& Title() const { return title_; }
  // The filter in the system's form: description and patterns, each ended by a 0, and a 0.
  const std::wstring& Filter() const { return filter_; }
  DWORD FilterIndex() const { return filterIndex_; }

 private:
  std::wstring title_;
  std::wstring filter_;
  std::optional<std::string> Show(HWND owner, const tonquil::DialogStart& start);

  DWORD filterIndex_ = 1;
  tonquil::OpenDialogMemory memory_;
};
