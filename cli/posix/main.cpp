// tonquil-cli's entry on POSIX.
#include <span>

#include "cli/run_cli.h"
#include "cli/system_platform.h"
#include "platform/standard_descriptors.h"

int main(int argc, char** argv) {
  tonquil::ReserveStandardDescriptors();
  tonquil::FailWritesInsteadOfSignals(false);
  tonquil::SystemCliPlatform platform;
  // The program name in argv[0] is skipped, and with argc 0 the span is empty rather than sized
  // -1.
  return tonquil::RunCli(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), platform);
}
