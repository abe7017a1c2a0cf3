// POSIX side of platform/file_handle.h.
#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/io_error.h"

namespace tonquil {
namespace {

[[noreturn]] void FailOpen(int fd, int errnoValue, const std::string& fileName) {
  if (fd >= 0) ::close(fd);
  throw IoError(IoCodeFromErrno(errnoValue), fileName);
}

}  // namespace

NativeFile OpenUnshared(const std::string& fileName, OpenFor mode) {
  // O_NONBLOCK keeps a FIFO without a peer from hanging the open; it is cleared again below.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= mode == OpenFor::kWriting ? (O_WRONLY | O_CREAT) : O_RDONLY;
  int fd;
  do {
    fd = ::open(fileName.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) FailOpen(-1, errno, fileName);

  struct stat info {};
  if (::fstat(fd, &info) != 0) FailOpen(fd, errno, fileName);
  if (S_ISDIR(info.st_mode)) FailOpen(fd, EISDIR, fileName);
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) FailOpen(fd, errno, fileName);

  // Only regular files are held: a device such as /dev/null is everybody's at once.
  if (S_ISREG(info.st_mode)) {
    int locked;
    do {
      locked = ::flock(fd, (mode == OpenFor::kReadingShared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    // A lock held elsewhere refuses the file; where locks are not supported it goes on unlocked.
    if (locked != 0 && errno == EWOULDBLOCK) FailOpen(fd, errno, fileName);
  }

  // Emptied only now that it is ours, so a file another process writes is never cut. An empty
  // file is left alone: ext4 flushes a file truncated to nothing when it is closed.
  if (mode == OpenFor::kWriting && S_ISREG(info.st_mode) && info.st_size != 0 &&
      ::ftruncate(fd, 0) != 0) {
    FailOpen(fd, errno, fileName);
  }
  return fd;
}

NativeFile OpenForReading(const std::string& fileName) noexcept {
  int fd;
  do {
    fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}

NativeFile StandardInput() noexcept { return STDIN_FILENO; }

NativeFile StandardOutput() noexcept { return STDOUT_FILENO; }

std::int64_t ReadOnce(NativeFile file, void* bytes, std::int64_t count, int& ioCode) noexcept {
  ssize_t got;
  do {
    got = ::read(static_cast<int>(file), bytes, static_cast<std::size_t>(count));
  } while (got < 0 && errno == EINTR);
  if (got < 0) ioCode = IoCodeFromErrno(errno);
  return got;
}

std::int64_t FileSize(NativeFile file) noexcept {
  struct stat info {};
  if (::fstat(static_cast<int>(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

std::int64_t ReadPosition(NativeFile file) noexcept {
  const off_t at = ::lseek(static_cast<int>(file), 0, SEEK_CUR);
  return at > 0 ? at : 0;
}

std::size_t WriteSome(NativeFile file, const char* bytes, std::size_t count) noexcept {
  ssize_t wrote;
  do {
    wrote = ::write(static_cast<int>(file), bytes, count > SSIZE_MAX ? SSIZE_MAX : count);
  } while (wrote < 0 && errno == EINTR);
  return wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
}

void StartWriting(NativeFile file, std::int64_t offset, std::int64_t length) noexcept {
#ifdef __linux__
  // Only a hint: a file system without it (or a pipe) refuses, and nothing is lost.
  ::sync_file_range(static_cast<int>(file), offset, length, SYNC_FILE_RANGE_WRITE);
#else
  (void)file, (void)offset, (void)length;
#endif
}

int CloseFile(NativeFile file) noexcept {
  const int fd = static_cast<int>(file);
  // The lock belongs to the open file, which a forked child (or anyone holding a reference to it
  // for a moment) keeps alive past close(): unlocking first frees it at once.
  ::flock(fd, LOCK_UN);
  // Linux releases the descriptor even when close reports an error, so it is never retried.
  return ::close(fd) == 0 ? 0 : IoCodeFromErrno(errno);
}

}  // namespace tonquil
