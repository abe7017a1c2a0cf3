/*
 * Appends values one byte at a time to a single string: little-endian lowest byte first,
 * big-endian highest byte first. The Patch methods overwrite four bytes already appended, so they
 * expect offset + 4 within size().
 */
#include "fuzz/byte_builder.h"

namespace tonquil::fuzz {

ByteBuilder& ByteBuilder::U8(unsigned value) {
  bytes_ += static_cast<char>(value & 0xFF);
  return *this;
}

ByteBuilder& ByteBuilder::U16Le(unsigned value) { return U8(value).U8(value >> 8); }

ByteBuilder& ByteBuilder::U32Le(std::uint32_t value) {
  // 0x12345678 goes out as 78 56 34 12.
  return U16Le(value & 0xFFFF).U16Le(value >> 16);
}

ByteBuilder& ByteBuilder::U32Be(std::uint32_t value) {
  return U8(value >> 24).U8(value >> 16).U8(value >> 8).U8(value);
}

ByteBuilder& ByteBuilder::Text(const std::string& text) {
  bytes_ += text;
  return *this;
}

ByteBuilder& ByteBuilder::Zeros(std::size_t count) {
  bytes_.append(count, '\0');
  return *this;
}

ByteBuilder& ByteBuilder::PadFrom(std::size_t start, std::size_t alignment) {
  while ((bytes_.size() - start) % alignment != 0) bytes_ += '\0';
  return *this;
}

void ByteBuilder::PatchU32Le(std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void ByteBuilder::PatchU32Be(std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes_[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

}  // namespace tonquil::fuzz
