#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "standard_descriptors.h"

namespace tonquil {

void ReserveStandardDescriptors() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower numbers are open by now, so open() takes this one. An O_PATH descriptor refuses
    // read() and write() with EBADF, as a closed one does; the root folder always exists.
    if (::open("/", O_PATH | O_DIRECTORY) != fd) return;
  }
}

}  // namespace tonquil
