/*
 * Checks, in a forked child for each set of closed standard descriptors, that after
 * ReserveStandardDescriptors all of 0 to 2 are open, each closed one refuses read and write with
 * EBADF, each open one still refers to its file, and a new open() gets 3 or more.
 */
#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace tonquil {
namespace {

// Bits ORed into the child's exit status, so 0 means every check passed.
enum Fault {
  kNotOpen = 1,
  kWritable = 2,
  kReadable = 4,
  kOpenOneReplaced = 8,
  kNewFileTakesStandardNumber = 16,
};

// In a child process: closes the descriptors in `closedMask` (bit n for descriptor n), reserves,
// and returns the faults found.
int FaultsAfterReserving(int closedMask) {
  struct stat before[3]{};
  // Device and inode let the later check spot a descriptor left open that now refers to another
  // file.
  for (int fd = 0; fd < 3; ++fd) ::fstat(fd, &before[fd]);
  for (int fd = 0; fd < 3; ++fd) {
    if (closedMask & (1 << fd)) ::close(fd);
  }
  ReserveStandardDescriptors();

  int faults = 0;
  for (int fd = 0; fd < 3; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) {
      faults |= kNotOpen;
      continue;
    }
    if (closedMask & (1 << fd)) {
      char byte = 'x';
      if (::write(fd, &byte, 1) != -1 || errno != EBADF) faults |= kWritable;
      if (::read(fd, &byte, 1) != -1 || errno != EBADF) faults |= kReadable;
    } else {
      struct stat now {};
      ::fstat(fd, &now);
      if (now.st_dev != before[fd].st_dev || now.st_ino != before[fd].st_ino) {
        faults |= kOpenOneReplaced;
      }
    }
  }
  const int fresh = ::open("/dev/null", O_RDWR);
  if (fresh >= 0 && fresh < 3) faults |= kNewFileTakesStandardNumber;
  return faults;
}

TEST(StandardDescriptors, ClosedOnesGetAPlaceholderThatFailsLikeAClosedOne) {
  // Masks 0 to 7 cover every combination; 5, for one, closes 0 and 2. Forking keeps the closes
  // away from the test runner's own descriptors.
  for (int closedMask = 0; closedMask < 8; ++closedMask) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(FaultsAfterReserving(closedMask));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "closed descriptors (bit mask): " << closedMask;
  }
}

}  // namespace
}  // namespace tonquil
