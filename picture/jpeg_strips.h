#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "picture/byte_source.h"
#include "picture/rgb_picture.h"
#include "picture/strip_decoder.h"

namespace tonquil {

// JPEG through libjpeg-turbo, in strips or whole with the same settings. Throw as StripDecoder
// does.
std::unique_ptr<StripDecoder> OpenJpegStrips(ByteSource& source);
RgbPicture ReadJpeg(ByteSource& source);

// Whether a file's first bytes start a JPEG: a start-of-image marker, then another marker.
bool IsJpegStart(std::span<const std::uint8_t> start);

}  // namespace tonquil
