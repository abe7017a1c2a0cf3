#pragma once

#include <cstddef>
#include <cstdint>

namespace tonquil {

// A picture held in memory: 32-bit pixels, rows `stride` pixels apart. Red, green and blue are
// the three low bytes in any order (the conversion treats them alike); the high byte is alpha.
struct PixelView {
  std::uint32_t* pixels = nullptr;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t stride = 0;
};

}  // namespace tonquil
