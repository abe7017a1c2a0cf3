// POSIX side of platform/program_path.h.
#include "platform/program_path.h"

#include <unistd.h>

#include <climits>

namespace tonquil {

std::string ProgramPath() {
  char path[PATH_MAX];
  // readlink writes no terminator and silently cuts a longer name to PATH_MAX - 1 bytes, so the
  // returned length decides the string.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // An error or an empty result gives an empty path.
  if (length <= 0) return std::string();
  return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace tonquil
