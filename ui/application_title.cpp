/*
 * Gives the program's title: its file name cut at the last dot, as "my.tool.exe" to "my.tool", or
 * "tonquil" when ProgramPath is empty.
 */
#include "ui/application_title.h"

#include "platform/file_names.h"
#include "platform/program_path.h"

namespace tonquil {

std::string ApplicationTitleFromPath(const std::string& programPath) {
  std::string name(OwnFileName(programPath));
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string ApplicationTitle() {
  const std::string path = ProgramPath();
  return path.empty() ? "tonquil" : ApplicationTitleFromPath(path);
}

}  // namespace tonquil
