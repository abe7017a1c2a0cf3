#include <windows.h>

#include <algorithm>
#include <new>

#include "load_picture.h"
#include "picture_format.h"
#include "picture_limits.h"
#include "wic_decoder.h"
#include "wide_text.h"

namespace tonquil {
namespace {

std::uint32_t Composite(std::uint32_t channel, std::uint32_t alpha) {
  return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

// Drawn over white, as on Linux: the same rounding gives the same gray.
std::uint32_t OpaqueOverWhite(std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 255) return argb;
  return 0xFF000000u | Composite(argb >> 16 & 0xFF, alpha) << 16 |
         Composite(argb >> 8 & 0xFF, alpha) << 8 | Composite(argb & 0xFF, alpha);
}

LoadedPicture Opaque(WicImage&& image) {
  LoadedPicture picture{image.width, image.height, std::move(image.argb)};
  std::transform(picture.pixels.begin(), picture.pixels.end(), picture.pixels.begin(),
                 OpaqueOverWhite);
  return picture;
}

const GUID* WicContainer(PictureFormat format) {
  switch (format) {
    case PictureFormat::kBmp:
      return &GUID_ContainerFormatBmp;
    case PictureFormat::kPng:
      return &GUID_ContainerFormatPng;
    case PictureFormat::kJpeg:
      return &GUID_ContainerFormatJpeg;
    case PictureFormat::kIco:
      return &GUID_ContainerFormatIco;
    default:
      return nullptr;
  }
}

bool DecodeWithWic(const std::wstring& fileName, PictureFormat format, LoadedPicture& picture) {
  const GUID* container = WicContainer(format);
  if (container == nullptr) return false;
  WicDecoder decoder(*container, fileName);
  if (!decoder.ok() || decoder.FrameCount() < 1) return false;
  WicImage image;
  if (!decoder.Decode(0, image)) return false;
  picture = Opaque(std::move(image));
  return true;
}

}  // namespace

LoadedPicture LoadPicture(const std::string& fileName) {
  const PictureFormat format = FormatOfFileName(fileName);
  std::wstring wideName;
  if (format == PictureFormat::kUnknown || !WideFromUtf8(fileName, wideName)) {
    throw PictureLoadError();
  }
  try {
    LoadedPicture picture;
    if (!DecodeWithWic(wideName, format, picture) ||
        !FitsPictureLimit(picture.width, picture.height)) {
      throw PictureLoadError();
    }
    return picture;
  } catch (const std::bad_alloc&) {  // a picture too large for the memory left fails like any other
    throw PictureLoadError();
  }
}

PixelView ViewOf(LoadedPicture& picture) {
  return PixelView{picture.pixels.data(), picture.width, picture.height, picture.width};
}

}  // namespace tonquil
