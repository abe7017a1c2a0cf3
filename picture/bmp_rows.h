#pragma once

#include <cstdint>
#include <span>

namespace tonquil {

// Bytes of a BMP file's start that BmpHoldsItsRows needs.
inline constexpr std::size_t kBmpStartBytes = 50;

// False when an uncompressed BMP is shorter than the pixel rows its header promises. Qt's decoder
// reports such a file as a success and leaves the missing rows unset. True for every other file,
// which the decoder then judges. `start` holds the file's first bytes (up to kBmpStartBytes).
bool BmpHoldsItsRows(std::span<const std::uint8_t> start, std::int64_t fileSize);

}  // namespace tonquil
