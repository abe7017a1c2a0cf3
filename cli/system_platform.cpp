#include "cli/system_platform.h"

#include <charconv>

#include "cli/opened_picture.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/terminal.h"

namespace tonquil {
namespace {

// What a terminal that does not tell its width is taken to have.
constexpr int kUsualColumns = 80;

}  // namespace

bool SystemCliPlatform::WriteOutput(const std::string& text) {
  return WriteStandardText(StandardStream::kOutput, text);
}

void SystemCliPlatform::WriteError(const std::string& text) {
  WriteStandardText(StandardStream::kError, text);
}

std::unique_ptr<CliPicture> SystemCliPlatform::Load(const CliOptions& options,
                                                    PictureFormat format) {
  return OpenPicture(options, format);
}

int SystemCliPlatform::TerminalWidth() {
  if (!StandardOutputIsTerminal()) return 0;
  if (const int columns = TerminalColumns(); columns > 0) return columns;
  // A terminal that does not say (a serial line, say): the shell's idea of it, if any.
  const std::string columns = EnvironmentVariable("COLUMNS").value_or(std::string());
  int value = 0;
  const auto [end, error] = std::from_chars(columns.data(), columns.data() + columns.size(), value);
  if (error == std::errc() && end == columns.data() + columns.size() && value > 0) return value;
  return kUsualColumns;
}

FileProblem SystemCliPlatform::WhyNotReadable(const std::string& fileName) {
  return tonquil::WhyNotReadable(fileName);
}

FileProblem SystemCliPlatform::WhyNotWritable(const std::string& fileName) {
  return fileName.empty() ? WhyStandardOutputFails() : tonquil::WhyNotWritable(fileName);
}

}  // namespace tonquil
