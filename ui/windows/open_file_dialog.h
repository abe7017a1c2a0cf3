#pragma once

#include <windows.h>

#include <string>

// OpenDialog1 on the system's open dialog. It remembers, for as long as it lives, the type
// chosen last and the file chosen last (its folder and full name), or that the last use was
// cancelled.
class OpenDialog {
 public:
  OpenDialog(std::wstring title, const std::wstring& storedFilter);

  // False when the user cancelled or the dialog could not be shown.
  bool Execute(HWND owner, std::wstring& fileName);

  const std::wstring& Title() const { return title_; }
  // The filter in the system's form: description and patterns, each ended by a 0, and a 0.
  const std::wstring& Filter() const { return filter_; }
  DWORD FilterIndex() const { return filterIndex_; }

 private:
  std::wstring title_;
  std::wstring filter_;
  DWORD filterIndex_ = 1;
  std::wstring lastFile_;
  bool lastCancelled_ = false;
};
