#pragma once

#include <cstdint>

namespace tonquil {

// A channel of a pixel with transparency, composited over white: how every loader makes pixels
// opaque, so that all of them agree to the last level.
constexpr std::uint32_t OverWhite(std::uint32_t channel, std::uint32_t alpha) {
  return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

}  // namespace tonquil
