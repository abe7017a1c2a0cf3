#include "picture/rgb_picture.h"

#include <algorithm>

#include "convert/over_white.h"

namespace tonquil {

RgbPicture AllocatePicture(int width, int height) {
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = std::make_unique_for_overwrite<std::uint32_t[]>(
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  return picture;
}

std::uint32_t OverWhite(std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 255) return argb;
  return 0xFF000000u | OverWhite((argb >> 16) & 0xFF, alpha) << 16 |
         OverWhite((argb >> 8) & 0xFF, alpha) << 8 | OverWhite(argb & 0xFF, alpha);
}

void MakeOpaque(RgbPicture& picture) {
  if (!picture.hasAlpha || picture.IsNull()) return;
  const std::size_t count =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  std::transform(picture.pixels.get(), picture.pixels.get() + count, picture.pixels.get(),
                 [](std::uint32_t argb) { return OverWhite(argb); });
  picture.hasAlpha = false;
}

}  // namespace tonquil
