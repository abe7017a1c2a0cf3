// POSIX side of platform/file_exists.h.
#include "platform/file_exists.h"

#include <sys/stat.h>

namespace tonquil {

bool IsExistingFile(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace tonquil
