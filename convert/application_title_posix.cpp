/*
 * Takes the program's title from the /proc/self/exe link; readlink adds no terminator, so its
 * returned length bounds the string.
 */
#include <unistd.h>

#include <climits>

#include "error_report.h"

namespace tonquil {

std::string ApplicationTitle() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "tonquil";
  return ApplicationTitleFromPath(std::string(path, static_cast<std::size_t>(length)));
}

}  // namespace tonquil
