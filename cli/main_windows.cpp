#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "conversion_run.h"
#include "load_picture.h"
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

// Standard input's bytes as they come (a pipe or a file), for the loader, which needs them whole.
std::vector<std::uint8_t> ReadStandardInput() {
  HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) throw tonquil::PictureLoadError();
  std::vector<std::uint8_t> bytes;
  constexpr DWORD kBlock = 64 * 1024;
  try {
    for (;;) {
      const std::size_t used = bytes.size();
      bytes.resize(used + kBlock);
      DWORD got = 0;
      // A pipe whose writer has gone reports ERROR_BROKEN_PIPE: that is its end.
      const bool read = ReadFile(handle, bytes.data() + used, kBlock, &got, nullptr) != 0;
      bytes.resize(used + got);
      if (!read && GetLastError() != ERROR_BROKEN_PIPE) throw tonquil::PictureLoadError();
      if (!read || got == 0) return bytes;
    }
  } catch (const std::bad_alloc&) {
    throw tonquil::PictureLoadError();
  }
}

class WholePicture : public tonquil::CliPicture {
 public:
  explicit WholePicture(tonquil::RgbPicture picture) : picture_(std::move(picture)) {}
  tonquil::PictureSize size() const override { return {picture_.width, picture_.height}; }
  void Start(tonquil::PictureSize) override {}
  void Convert(tonquil::StripConverter& converter) override {
    converter.Convert(tonquil::ViewOf(picture_));
  }

 private:
  tonquil::RgbPicture picture_;
};

class WindowsPlatform : public tonquil::CliPlatform {
 public:
  bool WriteOutput(const std::string& text) override { return WriteText(STD_OUTPUT_HANDLE, text); }
  void WriteError(const std::string& text) override { WriteText(STD_ERROR_HANDLE, text); }
  std::unique_ptr<tonquil::CliPicture> Load(const tonquil::CliOptions& options,
                                            tonquil::PictureFormat format) override {
    if (options.pictureName != tonquil::kStandardInputName) {
      return std::make_unique<WholePicture>(tonquil::LoadPicture(options.pictureName));
    }
    const std::vector<std::uint8_t> bytes = ReadStandardInput();
    return std::make_unique<WholePicture>(tonquil::LoadPicture(bytes, format));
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
