#pragma once

#include <cstdint>

namespace tonquil {

// A picture's width and height in pixels.
struct PictureSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

}  // namespace tonquil
