#include "picture/strip_decoder.h"

#include "picture/picture_load_error.h"

namespace tonquil {

std::size_t InputStream::Read(unsigned char* buffer, std::size_t size) {
  if (ended_) return 0;
  const std::int64_t got = source_.Read(buffer, static_cast<std::int64_t>(size));
  if (got <= 0) {
    ended_ = true;
    return 0;
  }
  const auto count = static_cast<std::size_t>(got);
  if (keeping_) kept_.insert(kept_.end(), buffer, buffer + count);
  return count;
}

void InputStream::Forget() {
  keeping_ = false;
  kept_ = {};
}

RgbPicture DecodeWhole(StripDecoder& decoder) {
  if (!decoder.ReadHeader()) throw PictureLoadError();
  const PictureSize size = decoder.size();
  decoder.Start(size, false);
  RgbPicture picture = AllocatePicture(static_cast<int>(size.width), static_cast<int>(size.height));
  decoder.ReadRows(picture.pixels.get(), size.height);
  decoder.Finish();
  return picture;
}

}  // namespace tonquil
