/*
 * Byte sources and a buffered reader over them. A memory source serves a span; a replayable source
 * first serves bytes it has kept and then reads on from the source it wraps, keeping what it reads
 * until Forget. ByteReader pulls 64 KiB blocks from any source and serves single bytes, reads and
 * skips from the current block. Each Remaining is -1 when the size is unknown and otherwise counts
 * bytes still unread, including those already buffered.
 */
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

// Only the part the kept bytes cannot cover reaches the wrapped source; a negative read counts as
// 0. New bytes are kept past the read position so they are not served twice.
std::int64_t ReplayableSource::Read(std::uint8_t* out, std::int64_t count) {
  const std::size_t part = std::min(static_cast<std::size_t>(count), kept_.size() - next_);
  if (part > 0) std::memcpy(out, kept_.data() + next_, part);
  next_ += part;
  const auto done = static_cast<std::int64_t>(part);
  if (done == count) return done;
  const std::int64_t got = std::max<std::int64_t>(source_.Read(out + done, count - done), 0);
  if (keeping_) {
    kept_.insert(kept_.end(), out + done, out + done + got);
    next_ = kept_.size();
  }
  return done + got;
}

std::int64_t ReplayableSource::Remaining() const {
  const std::int64_t rest = source_.Remaining();
  return rest < 0 ? -1 : rest + static_cast<std::int64_t>(kept_.size() - next_);
}

// Kept bytes not yet served still come before the wrapped source; assigning an empty vector drops
// its storage.
void ReplayableSource::Forget() {
  keeping_ = false;
  kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(next_));
  next_ = 0;
  if (kept_.empty()) kept_ = {};
}

std::vector<std::uint8_t> ReadAll(ByteSource& source) {
  std::vector<std::uint8_t> bytes;
  // Room for the last read, which finds the end: growing past a file's size would double it.
  const std::int64_t known = source.Remaining();
  // A 100 KiB file reserves 164 KiB: reads of 64 and 36 KiB, then the last resize to 164 KiB still
  // fits.
  if (known > 0) bytes.reserve(static_cast<std::size_t>(known + kBlockSize));
  for (;;) {
    const std::size_t used = bytes.size();
    bytes.resize(used + kBlockSize);
    const std::int64_t got = source.Read(bytes.data() + used, kBlockSize);
    bytes.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
    // A short read continues; only a read of 0 or less ends the loop.
    if (got <= 0) return bytes;
  }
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

// False when the source ends first; the bytes copied so far stay in `out`.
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
  // `base_` grows by the dropped block's size, so it counts the bytes of earlier blocks; after a
  // failed refill `end_` is 0 and later calls add nothing.
  base_ += end_;
  next_ = 0;
  end_ = got > 0 ? got : 0;
  return end_ > 0;
}

}  // namespace tonquil
