#pragma once

#include <cstdint>
#include <span>

#include "picture/byte_source.h"
#include "picture/rgb_picture.h"

namespace tonquil {

// Reads a portable bitmap, graymap or pixmap (P1 to P6, plain or raw, maxval 1 to 65535) from
// the source's next byte, opaque. Throws PictureLoadError when the data is not a complete valid
// picture or exceeds the picture limit; nothing large is allocated before the header is checked
// against the limit and against the bytes the source still holds.
RgbPicture ReadPnm(ByteSource& source);

// Whether a file's first bytes start a PNM file: P1 to P6, then the space before the width.
bool IsPnmStart(std::span<const std::uint8_t> start);

}  // namespace tonquil
