#pragma once

#include "cli/cli_platform.h"

namespace tonquil {

// tonquil-cli's standard streams and picture loading on the system it runs on.
class SystemCliPlatform : public CliPlatform {
 public:
  bool WriteOutput(const std::string& text) override;
  void WriteError(const std::string& text) override;
  std::unique_ptr<CliPicture> Load(const CliOptions& options, PictureFormat format) override;
  int TerminalWidth() override;
  FileProblem WhyNotReadable(const std::string& fileName) override;
  FileProblem WhyNotWritable(const std::string& fileName) override;
};

}  // namespace tonquil
