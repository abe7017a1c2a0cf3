#pragma once

#include <cstdint>
#include <string>

namespace tonquil::fuzz {

// Lays out file headers byte by byte, in either byte order.
class ByteBuilder {
 public:
  ByteBuilder& U8(unsigned value);
  ByteBuilder& U16Le(unsigned value);
  ByteBuilder& U32Le(std::uint32_t value);
  ByteBuilder& U32Be(std::uint32_t value);
  ByteBuilder& Text(const std::string& text);
  ByteBuilder& Zeros(std::size_t count);
  // Pads with zeros to a multiple of `alignment` bytes since `start`.
  ByteBuilder& PadFrom(std::size_t start, std::size_t alignment);

  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }
  // Overwrites four bytes at `offset`, for lengths known only at the end.
  void PatchU32Le(std::size_t offset, std::uint32_t value);
  void PatchU32Be(std::size_t offset, std::uint32_t value);

 private:
  std::string bytes_;
};

}  // namespace tonquil::fuzz
