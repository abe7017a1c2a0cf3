#pragma once

#include <cstdint>
#include <vector>

#include "picture/byte_source.h"
#include "picture/rgb_picture.h"

namespace tonquil {

// Decodes the run-length rows (RLE8 with 8 bits a pixel, RLE4 with 4, OS/2's RLE24 with 24) of a
// bottom-up picture of width x height. Pixels that the runs skip (a delta, an early end of line
// or of the bitmap) take palette colour 0, black without a palette; a run past a row's end is
// cut there. Throws PictureLoadError when the data is damaged: a stretch or delta past a row's end,
// a delta past the last row, or the data ending before its end-of-bitmap marker or the last row.
// The data is checked before the picture is allocated, so a few bytes that claim a large picture
// cost nothing.
RgbPicture ReadBmpRuns(ByteReader& in, int width, int height, int bitCount,
                       const std::vector<std::uint32_t>& palette);

}  // namespace tonquil
