#include "picture/file_byte_source.h"

#include <algorithm>

namespace tonquil {

FileByteSource::FileByteSource(const std::string& fileName) : file_(OpenForReading(fileName)) {
  ok_ = file_ != kNoFile;
  if (ok_) size_ = FileSize(file_);
}

FileByteSource::FileByteSource(StandardInput) : file_(tonquil::StandardInput()), owned_(false) {
  ok_ = file_ != kNoFile;
  if (!ok_) return;
  size_ = FileSize(file_);
  // Standard input may have been read from before: what is left counts.
  if (size_ >= 0) position_ = ReadPosition(file_);
}

FileByteSource::~FileByteSource() {
  if (ok_ && owned_) CloseFile(file_);
}

std::int64_t FileByteSource::Read(std::uint8_t* out, std::int64_t count) {
  std::int64_t done = 0;
  int ioCode = 0;
  while (ok_ && !ended_ && done < count) {
    const std::int64_t got =
        ReadOnce(file_, out + done, std::min<std::int64_t>(count - done, 1 << 30), ioCode);
    // A read error ends the bytes, as the end of the file does.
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
