#include "options.h"

#include <charconv>
#include <string_view>

#include "gray_table.h"

namespace tonquil {
namespace {

CommandLine UsageError(std::string problem) {
  CommandLine commandLine;
  commandLine.problem = std::move(problem);
  return commandLine;
}

// A whole number from 1 to kMaxScaledSide, digits only.
std::optional<std::int64_t> SideLength(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || text.front() < '0' || text.front() > '9' || error != std::errc() ||
      stop != end || value < 1 || value > kMaxScaledSide) {
    return std::nullopt;
  }
  return value;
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
    const bool isSide = name == "--width" || name == "--height";
    if (name != "--table" && name != "--output" && name != "--format" && !isSide) {
      return UsageError("unknown option '" + std::string(argument) + "'");
    }
    const std::string needs = "option '" + std::string(name) + "' needs " +
                              (isSide               ? "a whole number from 1 to 65535"
                               : name == "--format" ? "an extension such as png"
                                                    : "a file name");
    std::string value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return UsageError(needs);
    }
    if (value.empty()) return UsageError(needs);
    if (isSide) {
      const std::optional<std::int64_t> side = SideLength(value);
      if (!side) return UsageError(needs + ", not '" + value + "'");
      (name == "--width" ? result.options.width : result.options.height) = side;
    } else if (name == "--table") {
      result.options.tableName = std::move(value);
    } else if (name == "--format") {
      result.options.format = std::move(value);
    } else {
      result.options.outputName = std::move(value);
    }
  }

  if (!havePicture) return UsageError("no picture given");
  const bool fromStandardInput = result.options.pictureName == kStandardInputName;
  if (fromStandardInput && !result.options.format) {
    return UsageError("a picture from standard input ('-') needs --format EXT");
  }
  if (!fromStandardInput && result.options.format) {
    return UsageError("--format is for standard input ('-'); a file's name gives its format");
  }
  return result;
}

std::string UsageText() {
  return "Usage: tonquil-cli [--table FILE] [--output FILE] [--width N] [--height N]\n"
         "                   [--format EXT] PICTURE\n"
         "Turns PICTURE into text art: one line per pixel row, a two-character code per pixel.\n"
         "\n"
         "  --table FILE   the gray-level table, one code per line, darkest first\n"
         "                 (default: grayscale.txt)\n"
         "  --output FILE  where the text art goes (default: standard output); a regular file\n"
         "                 is replaced only when the whole text art has been written\n"
         "  --width N      convert the picture scaled to N pixels wide (1 to 65535), that is\n"
         "                 2N characters a line; alone it keeps the aspect ratio\n"
         "  --height N     convert the picture scaled to N pixels high, that is N lines;\n"
         "                 alone it keeps the aspect ratio, with --width it sets both sides\n"
         "                 (shrinking averages the pixels covered, enlarging repeats them)\n"
         "  --format EXT   the format of a picture read from standard input, by extension\n"
         "  --help         show this help and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "PICTURE: bmp, xpm, png, pbm, pgm, ppm, ico, icns, cur, jpg, jpeg, jpe or jfif,\n"
         "chosen by the file's extension; '-' reads standard input and needs --format.\n"
         "Exit status: 0 done, 1 failed, 2 wrong usage.\n";
}

}  // namespace tonquil
