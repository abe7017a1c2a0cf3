#include "text_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_handle.h"
#include "io_error.h"

namespace tonquil {

TextWriter::TextWriter(const std::string& fileName) : fileName_(fileName), block_(kBlockSize) {
  if (fileName.empty()) {
    fd_ = STDOUT_FILENO;
  } else {
    fd_ = OpenUnshared(fileName, OpenFor::kWriting);
    ownsFd_ = true;
  }
}

TextWriter::~TextWriter() { Release(); }

void TextWriter::Release() noexcept {
  if (ownsFd_ && fd_ >= 0) CloseDescriptor(fd_);
  fd_ = -1;
  ownsFd_ = false;
}

void TextWriter::Write(const char* bytes, std::size_t count) {
  while (count > 0) {
    if (used_ == block_.size()) Flush();
    const std::size_t n = std::min(count, block_.size() - used_);
    std::memcpy(block_.data() + used_, bytes, n);
    used_ += n;
    bytes += n;
    count -= n;
  }
}

char* TextWriter::Space(std::size_t& available) {
  if (used_ == block_.size()) Flush();
  available = block_.size() - used_;
  return block_.data() + used_;
}

void TextWriter::Flush() {
  if (fd_ < 0) throw IoError(103, fileName_);
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t wrote = ::write(fd_, block_.data() + done, used_ - done);
    if (wrote < 0 && errno == EINTR) continue;
    // Whatever the system says, fewer bytes than handed over is a full disk.
    if (wrote <= 0) {
      used_ = 0;
      throw IoError(kIoDiskFull, fileName_);
    }
    done += static_cast<std::size_t>(wrote);
  }
  used_ = 0;
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  try {
    if (used_ > 0) Flush();
  } catch (...) {
    Release();
    throw;
  }
  const bool owned = ownsFd_;
  const int fd = fd_;
  ownsFd_ = false;
  fd_ = -1;
  if (owned && CloseDescriptor(fd) != 0) throw IoError(kIoDiskFull, fileName_);
}

}  // namespace tonquil
