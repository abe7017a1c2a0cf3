/*
 * Linux entry point: it readies the standard descriptors, ignores SIGXFSZ and hands every argument
 * after the program name to RunCli, with a platform that writes through the C streams and opens
 * pictures with OpenPicture.
 */
#include <csignal>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "conversion_run.h"
#include "opened_picture.h"
#include "standard_descriptors.h"

namespace {

class LinuxPlatform : public tonquil::CliPlatform {
 public:
  bool WriteOutput(const std::string& text) override {
    std::fputs(text.c_str(), stdout);
    // Output counts as written only when the flush succeeds, so a write error shows here and not
    // later.
    return std::fflush(stdout) == 0;
  }
  void WriteError(const std::string& text) override { std::fputs(text.c_str(), stderr); }
  std::unique_ptr<tonquil::CliPicture> Load(const tonquil::CliOptions& options,
                                            tonquil::PictureFormat format) override {
    return tonquil::OpenPicture(options, format);
  }
};

}  // namespace

int main(int argc, char** argv) {
  tonquil::ReserveStandardDescriptors();
  // Past a file size limit, write() must fail with EFBIG ("Disk Full") instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);
  LinuxPlatform platform;
  // An argc of 0 gives an empty span instead of one starting past argv's end.
  return tonquil::RunCli(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), platform);
}
