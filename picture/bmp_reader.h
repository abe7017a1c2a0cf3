#pragma once

#include <cstdint>
#include <span>

#include "bmp_rows.h"
#include "byte_source.h"
#include "rgb_picture.h"

namespace tonquil {

// True when ReadBmp is the reader for a BMP file that starts with `start` (its first 34 bytes or
// more): 16 and 32 bits a pixel, uncompressed or with bit masks, under any header that has those
// fields. Qt widens 5- and 6-bit channels without filling the low bits, reads an alpha bit as half
// transparent and 10-bit channels as black; other BMPs are left to the platform's decoder.
bool IsOwnBmpVariant(std::span<const std::uint8_t> start);

// Decodes a BMP file with the reader it needs: `readOwn` (ReadBmp) for our own variants, so both
// systems agree; `readWithPlatform` for the rest once the rows are known to be there; neither for
// a file short of its rows, which gives a null picture. `start` is the file's first bytes (up to
// kBmpStartBytes), `fileSize` its length.
template <typename ReadOwn, typename ReadWithPlatform>
auto ReadBmpWith(std::span<const std::uint8_t> start, std::int64_t fileSize, ReadOwn readOwn,
                 ReadWithPlatform readWithPlatform) -> decltype(readOwn()) {
  if (IsOwnBmpVariant(start)) return readOwn();
  if (!BmpHoldsItsRows(start, fileSize)) return {};
  return readWithPlatform();
}

// Reads an uncompressed or bit-mask BMP file of 1, 4, 8, 16, 24 or 32 bits a pixel. Channels
// of n bits are widened exactly (white stays 255); alpha is read only where a mask names it.
// Null when the file is damaged, of another variant, or above the picture limit.
RgbPicture ReadBmp(ByteSource& source);

// Reads the BMP image of an icon or cursor entry (a header without file header, the colour rows,
// then the one-bit AND mask): masked pixels are transparent. Null as for ReadBmp.
RgbPicture ReadIconBmp(std::span<const std::uint8_t> image);

}  // namespace tonquil
