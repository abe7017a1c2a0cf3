#pragma once

#include <QImage>
#include <algorithm>

#include "picture/rgb_picture.h"

// A picture such as the loader gives, with the pixels of `image`, for tests that show one
// without a file.
inline tonquil::RgbPicture PictureOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  tonquil::RgbPicture picture = tonquil::AllocatePicture(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
    std::copy(row, row + rgb.width(), picture.Row(y));
  }
  return picture;
}
