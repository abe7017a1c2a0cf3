#pragma once

#include <cstdint>
#include <memory>

namespace tonquil {

// A decoded picture, rows without padding, each pixel $AARRGGBB (the layout of Qt's ARGB32 and
// of a Windows top-down 32-bit DIB). Opaque pixels carry alpha 255.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint32_t[]> pixels;
  bool hasAlpha = false;  // false: every alpha byte is 255

  bool IsNull() const { return pixels == nullptr; }
  std::uint32_t* Row(int y) { return pixels.get() + static_cast<std::size_t>(y) * width; }
};

// A picture of width x height pixels left unset, for a reader that writes every one. The size
// must fit the picture limit. Throws std::bad_alloc when memory runs out.
RgbPicture AllocatePicture(int width, int height);

// Every pixel drawn over white; hasAlpha becomes false.
void MakeOpaque(RgbPicture& picture);

}  // namespace tonquil
