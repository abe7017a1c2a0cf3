#include "picture/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tonquil {
namespace {

constexpr std::int64_t kBlockSize = 64 * 1024;

}  // namespace

std::int64_t MemoryByteSource::Read(std::uint8_t* out, std::int64_t count) {
  const std::size_t part = std::min(static_cast<std::size_t>(count), bytes_.size() - next_);
  if (part > 0) std::memcpy(out, bytes_.data() + next_, part);
  next_ += part;
  return static_cast<std::int64_t>(part);
}

std::int64_t MemoryByteSource::Remaining() const {
  return static_cast<std::int64_t>(bytes_.size() - next_);
}

ByteReader::ByteReader(ByteSource& source) : source_(source), block_(kBlockSize) {}

int ByteReader::Peek() {
  if (next_ == end_ && !Refill()) return kEnd;
  return block_[static_cast<std::size_t>(next_)];
}

int ByteReader::Get() {
  const int c = Peek();
  if (c != kEnd) ++next_;
  return c;
}

bool ByteReader::Read(std::uint8_t* out, std::int64_t count) {
  while (count > 0) {
    if (next_ == end_ && !Refill()) return false;
    const std::int64_t part = std::min(count, end_ - next_);
    std::memcpy(out, block_.data() + next_, static_cast<std::size_t>(part));
    out += part;
    next_ += part;
    count -= part;
  }
  return true;
}

bool ByteReader::Skip(std::int64_t count) {
  while (count > 0) {
    if (next_ == end_ && !Refill()) return false;
    const std::int64_t part = std::min(count, end_ - next_);
    next_ += part;
    count -= part;
  }
  return true;
}

std::int64_t ByteReader::Remaining() const {
  const std::int64_t rest = source_.Remaining();
  return rest < 0 ? -1 : rest + (end_ - next_);
}

bool ByteReader::Refill() {
  const std::int64_t got = source_.Read(block_.data(), kBlockSize);
  base_ += end_;
  next_ = 0;
  end_ = got > 0 ? got : 0;
  return end_ > 0;
}

}  // namespace tonquil
