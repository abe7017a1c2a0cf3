#pragma once

#include <optional>
#include <span>
#include <string>

namespace tonquil {

struct CliOptions {
  std::string tableName;
  std::optional<std::string> outputName;  // none: standard output
  std::string pictureName;
};

enum class CliAction { kConvert, kHelp, kVersion, kUsageError };

struct CommandLine {
  CliAction action = CliAction::kUsageError;
  CliOptions options;
  std::string problem;  // what is wrong, for kUsageError
};

// Reads `tonquil-cli [--table FILE] [--output FILE] PICTURE` (arguments after the program name).
// Options take their value as the next argument or after '='; "--" ends the options.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

std::string UsageText();

}  // namespace tonquil
