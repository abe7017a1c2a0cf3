#pragma once

#include <cstdint>

namespace tonquil {

// A channel of a pixel with transparency, composited over white: how every loader makes pixels
// opaque, so that all of them agree to the last level.
constexpr std::uint32_t OverWhite(std::uint32_t channel, std::uint32_t alpha) {
  return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

// A pixel $AARRGGBB (or with red and blue swapped) drawn over white, opaque.
constexpr std::uint32_t OverWhite(std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 255) return argb;
  return 0xFF000000u | OverWhite((argb >> 16) & 0xFF, alpha) << 16 |
         OverWhite((argb >> 8) & 0xFF, alpha) << 8 | OverWhite(argb & 0xFF, alpha);
}

}  // namespace tonquil
