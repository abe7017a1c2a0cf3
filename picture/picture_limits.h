#pragma once

#include <cstdint>

namespace tonquil {

// The largest picture that loads: its decoded 32-bit pixels fill at most 1 GiB.
inline constexpr std::int64_t kMaxPictureBytes = std::int64_t{1} << 30;
inline constexpr std::int64_t kMaxPicturePixels = kMaxPictureBytes / 4;

inline bool FitsPictureLimit(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPicturePixels / height;
}

// What the images an icon file tries may decode in all: one picture's pixels, so a file of
// images that each fail half-way costs about one picture. An image that no longer fits is
// passed over.
class TryBudget {
 public:
  // Takes `area` pixels; false, taking nothing, when they do not fit.
  bool Take(std::int64_t area) {
    if (area > left_) return false;
    left_ -= area;
    return true;
  }

 private:
  std::int64_t left_ = kMaxPicturePixels;
};

}  // namespace tonquil
