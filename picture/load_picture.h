#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/pixel_view.h"
#include "picture/byte_source.h"
#include "picture/picture_format.h"
#include "picture/picture_load_error.h"
#include "picture/rgb_picture.h"

namespace tonquil {

// Loads a picture file (UTF-8 name), the decoder chosen by the extension of the file's own name
// (ASCII letter case ignored), every pixel opaque, transparency composited over white. Throws
// PictureLoadError on any failure, and std::bad_alloc when memory runs out.
RgbPicture LoadPicture(const std::string& fileName);

// The same for a picture's bytes already in memory, in the format given.
RgbPicture LoadPicture(std::span<const std::uint8_t> bytes, PictureFormat format);

// The same for the bytes a source gives from its next one (standard input, for instance).
RgbPicture LoadPicture(ByteSource& source, PictureFormat format);

// The engine's view of a loaded picture; writes go to `picture`.
PixelView ViewOf(RgbPicture& picture);

}  // namespace tonquil
