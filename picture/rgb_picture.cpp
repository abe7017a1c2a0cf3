/*
 * Allocates RgbPicture buffers and flattens their transparency over white.
 */
#include "picture/rgb_picture.h"

#include <algorithm>

#include "base/over_white.h"

namespace tonquil {

RgbPicture AllocatePicture(int width, int height) {
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  // Leaves the pixels uninitialised, sparing a pass over memory the reader overwrites anyway.
  picture.pixels = std::make_unique_for_overwrite<std::uint32_t[]>(
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  return picture;
}

void MakeOpaque(RgbPicture& picture) {
  // Skipping opaque pictures spares a full pass over every pixel.
  if (!picture.hasAlpha || picture.IsNull()) return;
  const std::size_t count =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  std::transform(picture.pixels.get(), picture.pixels.get() + count, picture.pixels.get(),
                 [](std::uint32_t argb) { return OverWhite(argb); });
  picture.hasAlpha = false;
}

}  // namespace tonquil
