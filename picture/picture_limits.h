#pragma once

#include <cstdint>

namespace tonquil {

// The largest picture that loads: its decoded 32-bit pixels fill at most 1 GiB.
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t{1} << 30;
inline constexpr std::int64_t kMaxPicturePixels = kMaxPictureBytes / 4;

inline bool FitsPictureLimit(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPicturePixels / height;
}

}  // namespace tonquil
