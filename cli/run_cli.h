#pragma once

#include <span>

#include "cli/cli_platform.h"

namespace tonquil {

// The whole run of tonquil-cli over its arguments (after the program name): a conversion, a
// table command, the help or the version; returns the exit code, 0 when all went well, kFailed
// or kWrongUsage (cli/cli_failure.h). Every failure is said on standard error and nothing is
// thrown, but an exception that is not a std::exception.
int RunCli(std::span<const char* const> arguments, CliPlatform& platform);

}  // namespace tonquil
