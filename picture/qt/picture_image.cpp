/*
 * Hands an RgbPicture's pixel buffer to a QImage without copying. The QImage's cleanup function
 * frees it with delete[].
 */
#include "picture_image.h"

namespace tonquil {
namespace {

void FreePixels(void* pixels) { delete[] static_cast<std::uint32_t*>(pixels); }

}  // namespace

QImage ToQImage(RgbPicture picture) {
  if (picture.IsNull()) return {};
  MakeOpaque(picture);
  std::uint32_t* pixels = picture.pixels.get();
  // The stride is width * 4 because RgbPicture rows have no padding.
  QImage image(reinterpret_cast<uchar*>(pixels), picture.width, picture.height,
               static_cast<qsizetype>(picture.width) * 4, QImage::Format_RGB32, FreePixels, pixels);
  // Ownership passes only once the QImage exists; otherwise the unique_ptr still frees the pixels.
  if (!image.isNull()) picture.pixels.release();
  return image;
}

}  // namespace tonquil
