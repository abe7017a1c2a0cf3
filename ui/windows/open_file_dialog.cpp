#include "ui/windows/open_file_dialog.h"

#include <commdlg.h>

#include <utility>
#include <vector>

namespace {

// Long paths too, not only MAX_PATH.
constexpr DWORD kNameCapacity = 32768;

std::wstring FolderOf(const std::wstring& fileName) {
  const std::size_t cut = fileName.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return std::wstring();
  std::wstring folder = fileName.substr(0, cut);
  // "C:" alone would mean the drive's current folder, not its root.
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  return folder;
}

}  // namespace

OpenDialog::OpenDialog(std::wstring title, const std::wstring& storedFilter)
    : title_(std::move(title)), filter_(storedFilter) {
  // The stored form separates its parts by "|".
  for (wchar_t& c : filter_) {
    if (c == L'|') c = L'\0';
  }
  filter_.push_back(L'\0');
}

bool OpenDialog::Execute(HWND owner, std::wstring& fileName) {
  std::vector<wchar_t> name(kNameCapacity, L'\0');
  if (!lastCancelled_ && lastFile_.size() < kNameCapacity) {
    std::copy(lastFile_.begin(), lastFile_.end(), name.begin());
  }
  const std::wstring folder = FolderOf(lastFile_);

  OPENFILENAMEW settings{};
  settings.lStructSize = sizeof(settings);
  settings.hwndOwner = owner;
  settings.lpstrFilter = filter_.c_str();
  settings.nFilterIndex = filterIndex_;
  settings.lpstrFile = name.data();
  settings.nMaxFile = kNameCapacity;
  settings.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  settings.lpstrTitle = title_.c_str();
  // No OFN_FILEMUSTEXIST or OFN_PATHMUSTEXIST: a typed name that does not exist comes back like
  // any other. No OFN_HIDEREADONLY: the read-only box is shown, and its answer is never read.
  // OFN_NOCHANGEDIR keeps the working directory, where grayscale.txt is looked for.
  settings.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;

  const bool confirmed = GetOpenFileNameW(&settings) != FALSE;
  if (settings.nFilterIndex != 0) filterIndex_ = settings.nFilterIndex;
  lastCancelled_ = !confirmed;
  if (!confirmed) return false;
  lastFile_ = name.data();
  fileName = lastFile_;
  return true;
}
