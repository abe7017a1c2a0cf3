#include "options.h"

#include <string_view>

#include "gray_table.h"

namespace tonquil {
namespace {

CommandLine UsageError(std::string problem) {
  CommandLine commandLine;
  commandLine.problem = std::move(problem);
  return commandLine;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine result;
  result.action = CliAction::kConvert;
  result.options.tableName = kGrayTableFileName;
  bool havePicture = false;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
    if (!isOption) {
      if (havePicture) return UsageError("more than one picture given");
      if (argument.empty()) return UsageError("the picture name is empty");
      result.options.pictureName = argument;
      havePicture = true;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help") {
      result.action = CliAction::kHelp;
      return result;
    }
    if (argument == "--version") {
      result.action = CliAction::kVersion;
      return result;
    }

    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (name != "--table" && name != "--output") {
      return UsageError("unknown option '" + std::string(argument) + "'");
    }
    std::string value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return UsageError("option '" + std::string(name) + "' needs a file name");
    }
    if (value.empty()) return UsageError("option '" + std::string(name) + "' needs a file name");
    if (name == "--table") {
      result.options.tableName = std::move(value);
    } else {
      result.options.outputName = std::move(value);
    }
  }

  if (!havePicture) return UsageError("no picture given");
  return result;
}

std::string UsageText() {
  return "Usage: tonquil-cli [--table FILE] [--output FILE] PICTURE\n"
         "Turns PICTURE into text art: one line per pixel row, a two-character code per pixel.\n"
         "\n"
         "  --table FILE   the gray-level table, one code per line, darkest first\n"
         "                 (default: grayscale.txt)\n"
         "  --output FILE  where the text art goes (default: standard output); a regular file\n"
         "                 is replaced only when the whole text art has been written\n"
         "  --help         show this help and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "PICTURE: bmp, xpm, png, pbm, pgm, ppm, ico, icns, cur, jpg, jpeg, jpe or jfif,\n"
         "chosen by the file's extension. Exit status: 0 done, 1 failed, 2 wrong usage.\n";
}

}  // namespace tonquil
