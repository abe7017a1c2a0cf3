#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "picture/byte_source.h"
#include "picture/rgb_picture.h"
#include "picture/strip_decoder.h"

namespace tonquil {

// PNG through libpng. The strips take every picture but an interlaced one (ReadHeader says
// false); the whole picture takes that too. Throw as StripDecoder does.
std::unique_ptr<StripDecoder> OpenPngStrips(ByteSource& source);
RgbPicture ReadPng(ByteSource& source);
RgbPicture ReadPng(std::span<const std::uint8_t> file);

// Whether a file's first bytes are PNG's signature.
bool IsPngStart(std::span<const std::uint8_t> start);

}  // namespace tonquil
