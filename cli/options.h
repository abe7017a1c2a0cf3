#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tonquil {

struct CliOptions {
  std::string tableName;
  std::optional<std::string> outputName;  // none: standard output
  std::string pictureName;                // "-": standard input
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::string> format;  // the extension that names the format of standard input
};

// The largest --width or --height, the largest side a JPEG may have.
inline constexpr std::int64_t kMaxScaledSide = 65535;

inline constexpr const char* kStandardInputName = "-";

enum class CliAction { kConvert, kHelp, kVersion, kUsageError };

struct CommandLine {
  CliAction action = CliAction::kUsageError;
  CliOptions options;
  std::string problem;  // what is wrong, for kUsageError
};

// Reads `tonquil-cli [--table FILE] [--output FILE] [--width N] [--height N] [--format EXT]
// PICTURE` (arguments after the program name). Options take their value as the next argument or
// after '='; "--" ends the options. Whether EXT names a known format is left to the caller.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

std::string UsageText();

}  // namespace tonquil
