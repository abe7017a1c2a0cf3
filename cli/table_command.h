#pragma once

#include <span>

#include "cli/conversion_run.h"

namespace tonquil {

// `tonquil-cli table check [--font FONT] [FILE]` and `tonquil-cli table make --font FONT
// [--levels N] [--characters SET] [--output FILE]` (the arguments after "table"); returns the
// exit code. I/O and output errors, and running out of memory, are thrown to the caller's catch.
int RunTableCommand(std::span<const char* const> arguments, CliPlatform& platform);

}  // namespace tonquil
