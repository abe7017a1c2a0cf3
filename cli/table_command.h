#pragma once

#include <optional>
#include <span>
#include <string>

#include "cli/cli_platform.h"
#include "cli/font_ink.h"

namespace tonquil {

// `tonquil-cli table check [--font FONT] [FILE]` and `tonquil-cli table make --font FONT
// [--levels N] [--characters SET] [--font-size PX] [--output FILE]`.
struct TableCommand {
  bool make = false;
  std::optional<std::string> font;
  std::optional<std::string> tableName;  // check: the table; make: --output
  int levels = 16;                       // without --levels
  std::string characters;
  int fontSize = kMeasuringPixelSize;  // the pixel size the codes are measured at
  std::optional<std::string> problem;  // what is wrong with the command line
};

// Reads the arguments after "table".
TableCommand ParseTableCommand(std::span<const char* const> arguments);

// The command, once parsed without a problem; returns the exit code. A failure that is not the
// table's verdict nor a usage problem (a font, an I/O error, the output, memory) is thrown to the
// caller's catch.
int CheckTable(const TableCommand& command, CliPlatform& platform);
int MakeTable(const TableCommand& command, CliPlatform& platform);

}  // namespace tonquil
