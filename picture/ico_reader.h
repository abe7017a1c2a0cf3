#pragma once

#include <cstdint>
#include <span>

#include "picture/rgb_picture.h"

namespace tonquil {

// Reads, of an ICO (kIconType) or CUR (kCursorType) file, the largest image that decodes: BMP
// images by ReadIconBmp, PNG ones by the PNG reader. The images tried share one picture's pixels
// (TryBudget). Throws PictureLoadError when the file has no directory of that type or no image
// decodes.
RgbPicture ReadLargestIco(std::span<const std::uint8_t> file, int type);

// Whether a file's first bytes start an ICO file, a CUR file.
bool IsIcoStart(std::span<const std::uint8_t> start);
bool IsCurStart(std::span<const std::uint8_t> start);

}  // namespace tonquil
