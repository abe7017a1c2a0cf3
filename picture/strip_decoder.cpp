/*
 * Drives a StripDecoder through its call order, from ReadHeader through Start and ReadRows to
 * Finish, into one full-size picture.
 */
#include "picture/strip_decoder.h"

#include "picture/picture_load_error.h"

namespace tonquil {

RgbPicture DecodeWhole(StripDecoder& decoder) {
  if (!decoder.ReadHeader()) throw PictureLoadError();
  const PictureSize size = decoder.size();
  // false keeps the rows at full size, so they fit the allocation below.
  decoder.Start(size, false);
  RgbPicture picture = AllocatePicture(static_cast<int>(size.width), static_cast<int>(size.height));
  decoder.ReadRows(picture.pixels.get(), size.height);
  decoder.Finish();
  return picture;
}

}  // namespace tonquil
