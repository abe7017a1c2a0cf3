#include "ui/windows/open_file_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/wide_text.h"

namespace {

// Long paths too, not only MAX_PATH.
constexpr DWORD kNameCapacity = 32768;

}  // namespace

OpenDialog::OpenDialog(std::wstring title, const std::wstring& storedFilter)
    : title_(std::move(title)), filter_(storedFilter) {
  // The stored form separates its parts by "|".
  for (wchar_t& c : filter_) {
    if (c == L'|') c = L'\0';
  }
  filter_.push_back(L'\0');
}

bool OpenDialog::Execute(HWND owner, std::string& fileName) {
  const std::optional<std::string> chosen =
      memory_.Use([&](const tonquil::DialogStart& start) { return Show(owner, start); });
  if (!chosen) return false;
  fileName = *chosen;
  return true;
}

std::optional<std::string> OpenDialog::Show(HWND owner, const tonquil::DialogStart& start) {
  std::vector<wchar_t> name(kNameCapacity, L'\0');
  std::wstring preset;
  if (tonquil::WideFromUtf8(start.name, preset) && preset.size() < kNameCapacity) {
    std::copy(preset.begin(), preset.end(), name.begin());
  }
  std::wstring folder;
  if (!tonquil::WideFromUtf8(start.folder, folder)) folder.clear();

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
  if (!confirmed) return std::nullopt;
  return tonquil::Utf8FromWide(name.data());
}
