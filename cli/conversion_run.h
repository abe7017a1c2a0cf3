#pragma once

#include "cli/cli_platform.h"
#include "cli/options.h"

namespace tonquil {

// The conversion that `options` asks for, one picture or a batch; returns the exit code. Each
// picture's failure is said on its own line and the batch goes on; what fails before any picture
// (the table, say) is thrown to the caller's catch.
int ConvertPictures(CliOptions options, CliPlatform& platform);

}  // namespace tonquil
