/*
 * A leading "table" argument goes to the table command's parser and anything else to
 * ParseCommandLine, whose action chooses help, version, a usage error or conversion. Exceptions
 * are caught at two levels: RunTable reports failures with the command's font, and RunCli catches
 * whatever remains with an empty failure context. Every path yields an exit code.
 */
#include "cli/run_cli.h"

#include <string>
#include <string_view>

#include "cli/cli_failure.h"
#include "cli/conversion_run.h"
#include "cli/options.h"
#include "cli/table_command.h"

namespace tonquil {
namespace {

int RunTable(std::span<const char* const> arguments, CliPlatform& platform) {
  const TableCommand command = ParseTableCommand(arguments);
  if (command.problem) return WrongUsage(platform, *command.problem);
  try {
    return command.make ? MakeTable(command, platform) : CheckTable(command, platform);
  } catch (...) {
    return ExitCodeOfFailure(platform, {.pictureName = {}, .font = command.font});
  }
}

int Run(std::span<const char* const> arguments, CliPlatform& platform) {
  // Only the first argument selects the table command; "table" anywhere else is left to
  // ParseCommandLine.
  if (!arguments.empty() && std::string_view(arguments.front()) == "table") {
    return RunTable(arguments.subspan(1), platform);
  }
  CommandLine commandLine = ParseCommandLine(arguments);
  switch (commandLine.action) {
    case CliAction::kHelp:
      // When standard output cannot take the help text, the run fails instead of returning 0.
      return platform.WriteOutput(UsageText())
                 ? 0
                 : Fail(platform, std::string(), "cannot write the help");
    case CliAction::kVersion:
      return platform.WriteOutput("tonquil-cli " TONQUIL_VERSION "\n")
                 ? 0
                 : Fail(platform, std::string(), "cannot write the version");
    case CliAction::kUsageError:
      return WrongUsage(platform, commandLine.problem);
    case CliAction::kConvert:
      break;
  }
  return ConvertPictures(std::move(commandLine.options), platform);
}

}  // namespace

int RunCli(std::span<const char* const> arguments, CliPlatform& platform) {
  try {
    return Run(arguments, platform);
  } catch (...) {
    return ExitCodeOfFailure(platform, {});
  }
}

}  // namespace tonquil
