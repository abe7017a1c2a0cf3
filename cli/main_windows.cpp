#include <windows.h>

#include <exception>
#include <span>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "convert_picture.h"
#include "fatal_errors.h"
#include "gray_table.h"
#include "io_error.h"
#include "load_picture.h"
#include "options.h"
#include "wide_text.h"

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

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

int Fail(const std::string& fileName, const char* text) {
  std::string line = "tonquil-cli: ";
  if (!fileName.empty()) line += fileName + ": ";
  line += text;
  line += '\n';
  WriteText(STD_ERROR_HANDLE, line);
  return kFailed;
}

int Convert(const tonquil::CliOptions& options) {
  tonquil::GrayLevels levels;
  try {
    levels = tonquil::LoadGrayTable(options.tableName);
  } catch (const tonquil::FatalError& error) {
    // The table's messages already name the default file.
    const bool isDefault = options.tableName == tonquil::kGrayTableFileName;
    return Fail(isDefault ? std::string() : options.tableName, error.what());
  }

  tonquil::RgbPicture picture;
  try {
    picture = tonquil::LoadPicture(options.pictureName);
  } catch (const tonquil::PictureLoadError& error) {
    return Fail(options.pictureName, error.what());
  }
  const tonquil::PixelView view = tonquil::ViewOf(picture);

  if (!options.outputName) {
    tonquil::ConvertPicture(view, levels, std::string());
  } else {
    tonquil::WriteOutputFile(*options.outputName, [&](const std::string& fileName) {
      tonquil::ConvertPicture(view, levels, fileName);
    });
  }
  return 0;
}

}  // namespace

// Windows hands the arguments over as UTF-16; the rest of the program speaks UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(tonquil::Utf8FromWide(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());

  const tonquil::CommandLine commandLine = tonquil::ParseCommandLine(pointers);
  switch (commandLine.action) {
    case tonquil::CliAction::kHelp:
      return WriteText(STD_OUTPUT_HANDLE, tonquil::UsageText())
                 ? 0
                 : Fail(std::string(), "cannot write the help");
    case tonquil::CliAction::kVersion:
      return WriteText(STD_OUTPUT_HANDLE, "tonquil-cli " TONQUIL_VERSION "\n")
                 ? 0
                 : Fail(std::string(), "cannot write the version");
    case tonquil::CliAction::kUsageError:
      WriteText(STD_ERROR_HANDLE,
                "tonquil-cli: " + commandLine.problem + "\n" + tonquil::UsageText());
      return kWrongUsage;
    case tonquil::CliAction::kConvert:
      break;
  }

  try {
    return Convert(commandLine.options);
  } catch (const tonquil::IoError& error) {
    return Fail(error.fileName(), error.what());
  } catch (const tonquil::FatalError& error) {
    return Fail(error.fileName(), error.what());
  } catch (const std::exception& error) {
    return Fail(std::string(), error.what());
  }
}
