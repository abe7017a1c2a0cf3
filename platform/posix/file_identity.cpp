// POSIX side of platform/file_identity.h.
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace tonquil {

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  struct stat info {};
  // stat follows links, so a link and its target give one identity; any failure, not only a
  // missing file, gives none.
  if (::stat(name.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace tonquil
