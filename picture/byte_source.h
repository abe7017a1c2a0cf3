#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tonquil {

// Where a reader takes a file's bytes from: a file, a device or memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `count` bytes into `out`; fewer only at the end, 0 there.
  virtual std::int64_t Read(std::uint8_t* out, std::int64_t count) = 0;
  // Bytes still to come, or -1 when the source cannot tell.
  virtual std::int64_t Remaining() const = 0;
};

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int64_t Read(std::uint8_t* out, std::int64_t count) override;
  std::int64_t Remaining() const override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

// A source's bytes that can be read again from the first: how a reader starts over on standard
// input after another gave up on it. It keeps what it hands out until Forget().
class ReplayableSource : public ByteSource {
 public:
  explicit ReplayableSource(ByteSource& source) : source_(source) {}
  std::int64_t Read(std::uint8_t* out, std::int64_t count) override;
  std::int64_t Remaining() const override;
  // The next read starts again at the first byte.
  void Replay() { next_ = 0; }
  // Nothing more is kept; what was kept and is not yet read again is still given.
  void Forget();

 private:
  ByteSource& source_;
  bool keeping_ = true;
  std::vector<std::uint8_t> kept_;
  std::size_t next_ = 0;
};

// The rest of the source's bytes; nothing is allocated past what it holds.
std::vector<std::uint8_t> ReadAll(ByteSource& source);

// Bytes of a source through one fixed block, so a large raster is never held whole.
class ByteReader {
 public:
  explicit ByteReader(ByteSource& source);

  static constexpr int kEnd = -1;
  int Peek();
  int Get();
  // Exactly `count` bytes, or false at the end.
  bool Read(std::uint8_t* out, std::int64_t count);
  bool Skip(std::int64_t count);
  std::int64_t Remaining() const;
  // Bytes taken so far.
  std::int64_t Position() const { return base_ + next_; }

 private:
  bool Refill();

  ByteSource& source_;
  std::vector<std::uint8_t> block_;
  std::int64_t next_ = 0;
  std::int64_t end_ = 0;
  std::int64_t base_ = 0;
};

}  // namespace tonquil
