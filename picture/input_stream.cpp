/*
 * Reads a file descriptor, retrying interrupted reads, and while keeping is on copies every byte
 * read into kept_ until Forget drops it.
 */
#include <unistd.h>

#include <cerrno>

#include "strip_decoder.h"

namespace tonquil {

std::size_t InputStream::Read(unsigned char* buffer, std::size_t size) {
  if (ended_) return 0;
  ssize_t got = 0;
  do {
    got = ::read(fd_, buffer, size);
  } while (got < 0 && errno == EINTR);
  // An error counts as the end too, so every later call returns 0 without reading.
  if (got <= 0) {
    ended_ = true;
    return 0;
  }
  const auto count = static_cast<std::size_t>(got);
  if (keeping_) kept_.insert(kept_.end(), buffer, buffer + count);
  return count;
}

void InputStream::Forget() {
  keeping_ = false;
  kept_ = {};
}

}  // namespace tonquil
