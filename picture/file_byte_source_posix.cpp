#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_byte_source.h"

namespace tonquil {
namespace {

// The size of a regular file; -1 for anything else.
std::int64_t SizeOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  return status.st_size;
}

}  // namespace

FileByteSource::FileByteSource(const std::string& fileName)
    : handle_(open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
  ok_ = handle_ >= 0;
  if (ok_) size_ = SizeOf(static_cast<int>(handle_));
}

FileByteSource::FileByteSource(StandardInput)
    : handle_(STDIN_FILENO), ok_(true), owned_(false), size_(SizeOf(STDIN_FILENO)) {
  // Standard input may have been read from before: what is left counts.
  const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
  if (size_ >= 0 && at > 0) position_ = at;
}

FileByteSource::~FileByteSource() {
  if (ok_ && owned_) close(static_cast<int>(handle_));
}

std::int64_t FileByteSource::ReadOnce(std::uint8_t* out, std::int64_t count) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(handle_), out, static_cast<std::size_t>(count));
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? 0 : got;
  }
}

}  // namespace tonquil
