#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture_format.h"
#include "picture_load_error.h"
#include "pixel_view.h"
#include "rgb_picture.h"

namespace tonquil {

// Loads a picture file (UTF-8 name), the decoder chosen by the extension of the file's own name
// (ASCII case folded), every pixel composited over white. Throws PictureLoadError on any
// failure.
RgbPicture LoadPicture(const std::string& fileName);

// The same for a picture's bytes already in memory, in the format given (not kUnknown).
RgbPicture LoadPicture(std::span<const std::uint8_t> bytes, PictureFormat format);

// The engine's view of a loaded picture; writes go to `picture`.
PixelView ViewOf(RgbPicture& picture);

}  // namespace tonquil
