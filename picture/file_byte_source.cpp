#include "file_byte_source.h"

#include <algorithm>

namespace tonquil {

std::int64_t FileByteSource::Read(std::uint8_t* out, std::int64_t count) {
  std::int64_t done = 0;
  while (ok_ && !ended_ && done < count) {
    const std::int64_t got = ReadOnce(out + done, std::min<std::int64_t>(count - done, 1 << 30));
    if (got <= 0) {
      ended_ = true;
      break;
    }
    done += got;
  }
  position_ += done;
  return done;
}

std::int64_t FileByteSource::Remaining() const {
  if (size_ < 0) return -1;
  return ended_ ? 0 : std::max<std::int64_t>(size_ - position_, 0);
}

}  // namespace tonquil
