// POSIX side of platform/standard_descriptors.h.
#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tonquil {

void ReserveStandardDescriptors() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower numbers are open by now, so open() takes this one. An O_PATH descriptor refuses
    // read() and write() with EBADF, as a closed one does; the root folder always exists.
    if (::open("/", O_PATH | O_DIRECTORY) != fd) return;
  }
}

void FailWritesInsteadOfSignals(bool brokenPipes) noexcept {
  std::signal(SIGXFSZ, SIG_IGN);
  if (brokenPipes) std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tonquil
