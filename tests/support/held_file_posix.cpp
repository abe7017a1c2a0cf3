/*
 * Holds files and checks for holds on POSIX with flock. HeldLock keeps an exclusive lock on a
 * read-only descriptor for its lifetime, and IsFree tries the same lock briefly.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/test_files.h"

namespace tonquil::test {

const char* FullDevice() { return "/dev/full"; }

HeldLock::HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  // A non-blocking exclusive lock means a file already locked elsewhere makes construction throw
  // rather than wait.
  if (fd_ < 0 || ::flock(static_cast<int>(fd_), LOCK_EX | LOCK_NB) != 0) {
    // The descriptor is closed only if the open succeeded and the lock did not, so nothing leaks
    // before the throw.
    if (fd_ >= 0) ::close(static_cast<int>(fd_));
    throw std::runtime_error("cannot lock " + path);
  }
}

HeldLock::~HeldLock() { ::close(static_cast<int>(fd_)); }

bool IsFree(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path + " to see whether it is free");
  // The trial lock, if taken, is released when the descriptor closes on the next line.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace tonquil::test
