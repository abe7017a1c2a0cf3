#include "cli/system_platform.h"

#include "cli/opened_picture.h"
#include "platform/console.h"

namespace tonquil {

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

}  // namespace tonquil
