// tonquil-cli's entry on Windows.
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "cli/system_platform.h"
#include "platform/wide_text.h"

// Windows hands the arguments over as UTF-16; the rest of the program speaks UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(tonquil::Utf8FromWide(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  tonquil::SystemCliPlatform platform;
  return tonquil::RunCli(pointers, platform);
}
