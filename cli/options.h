#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "convert/tone.h"

namespace tonquil {

struct CliOptions {
  std::string tableName;
  std::optional<std::string> outputName;  // none: standard output
  std::string pictureName;                // "-": standard input
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::string> format;  // the extension that names the format of standard input
  ToneSettings tone;
  // Several pictures, each to its own file in this folder, `jobs` at a time and on as many
  // threads; without `jobs`, one at a time on two threads.
  std::optional<std::string> outputDirectory;
  std::vector<std::string> pictureNames;  // with outputDirectory; pictureName is the first
  std::optional<int> jobs;
};

// The largest --width or --height, the largest side a JPEG may have.
inline constexpr std::int64_t kMaxScaledSide = 65535;
inline constexpr int kMaxJobs = 64;

inline constexpr const char* kStandardInputName = "-";

enum class CliAction { kConvert, kHelp, kVersion, kUsageError };

struct CommandLine {
  CliAction action = CliAction::kUsageError;
  CliOptions options;
  std::string problem;  // what is wrong, for kUsageError
};

// Reads `tonquil-cli [--table FILE] [--output FILE] [--width N] [--height N] [--format EXT]
// [tone options] PICTURE` or `... --output-dir DIR [--jobs N] PICTURE...` (arguments after the
// program name). Options take their value as the next argument or after '='; "--" ends the
// options. Whether EXT names a known format is left to the caller.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// The value of the option arguments[i], given as --name=VALUE (`equals` is where its '=' stands)
// or as the next argument, which `i` then moves to. Empty when it has none.
std::string OptionValue(std::span<const char* const> arguments, std::size_t& i, std::size_t equals);

// Where a picture's text art goes under --output-dir: DIR/NAME.txt, NAME being the picture's
// file name without its extension.
std::string OutputNameIn(const std::string& directory, const std::string& pictureName);

std::string UsageText();

}  // namespace tonquil
