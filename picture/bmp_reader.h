#pragma once

#include <cstdint>
#include <span>

#include "picture/byte_source.h"
#include "picture/rgb_picture.h"

namespace tonquil {

// Reads a BMP file: Windows headers of 40 to 124 bytes and OS/2 ones of 12, 16 and 64; 1, 2, 4
// and 8 bits a pixel with a colour table, uncompressed or (4 and 8 bits) run-length encoded;
// 16 and 32 bits uncompressed or with bit masks; 24 bits, uncompressed or in OS/2's runs.
// Channels of n bits are widened exactly (white stays 255); alpha is read only where a mask
// names it (in an uncompressed picture the header's alpha mask, counted only if some pixel
// uses it); indexes past the colour table show black; pixels that runs skip show colour 0.
// Throws PictureLoadError when the file is damaged (shorter than its size field, its rows or colour
// table short, stretches or deltas leaving the picture, planes other than 1, top-down runs, an
// alpha mask contradicting the uncompressed layout), of another variant (Huffman, embedded JPEG or
// PNG, 64 bits), or above the picture limit.
RgbPicture ReadBmp(ByteSource& source);

// Reads the BMP image of an icon or cursor entry (a header without file header, the colour rows,
// then the one-bit AND mask): masked pixels are transparent. A 32-bit image carries alpha in its
// high bytes; only when every one is 0 does the mask apply. Throws as ReadBmp does.
RgbPicture ReadIconBmp(std::span<const std::uint8_t> image);

// Whether a file's first bytes start a BMP file.
bool IsBmpStart(std::span<const std::uint8_t> start);

}  // namespace tonquil
