#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "conversion_run.h"
#include "opened_picture.h"
#include "wide_text.h"

namespace {

// A console is given UTF-16, so names outside the code page show; a file or a pipe gets the
// UTF-8 bytes, as on Linux.
bool WriteText(DWORD which, const std::string& text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  std::wstring wide;
  DWORD done = 0;
  if (GetConsoleMode(handle, &mode) && tonquil::WideFromUtf8(text, wide)) {
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr) != 0;
  }
  for (std::size_t at = 0; at < text.size(); at += done) {
    if (!WriteFile(handle, text.data() + at, static_cast<DWORD>(text.size() - at), &done,
                   nullptr) ||
        done == 0) {
      return false;
    }
  }
  return true;
}

class WindowsPlatform : public tonquil::CliPlatform {
 public:
  bool WriteOutput(const std::string& text) override { return WriteText(STD_OUTPUT_HANDLE, text); }
  void WriteError(const std::string& text) override { WriteText(STD_ERROR_HANDLE, text); }
  std::unique_ptr<tonquil::CliPicture> Load(const tonquil::CliOptions& options,
                                            tonquil::PictureFormat format) override {
    return tonquil::OpenPicture(options, format);
  }
};

}  // namespace

// Windows hands the arguments over as UTF-16; the rest of the program speaks UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(tonquil::Utf8FromWide(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  WindowsPlatform platform;
  return tonquil::RunCli(pointers, platform);
}
