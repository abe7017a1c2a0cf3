#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "picture/rgb_picture.h"

namespace tonquil {

// Reads, of an ICNS file, the largest image that decodes (pixel area, then colour depth, first
// in the file among equals). Every image type: the classic 1-bit ones (ICON; ICN#, icm#, ics#,
// ich# with their masks), the 4- and 8-bit ones in the Mac's standard colours (masked by the
// 1-bit entry of their size where there is one), the packed 24-bit ones (is32, il32, ih32, it32)
// with their 8-bit masks, ARGB (ic04, ic05, icsb) and PNG, which `decodePng` decodes. JPEG 2000
// and other entries are passed over, and of a type only its first entry counts, so a file of
// many entries costs no more than one of each type, and all the images tried share one picture's
// pixels (TryBudget). Throws PictureLoadError when the file has no ICNS header, an entry claims
// more bytes than the file holds, or no image decodes; `decodePng` throws it for a PNG that does
// not decode.
RgbPicture ReadLargestIcns(
    std::span<const std::uint8_t> file,
    const std::function<RgbPicture(std::span<const std::uint8_t>)>& decodePng);

// Whether a file's first bytes start an ICNS file.
bool IsIcnsStart(std::span<const std::uint8_t> start);

// The pixel area of the largest image that ReadLargestIcns would try first; 0 when there is none.
std::int64_t LargestIcnsArea(std::span<const std::uint8_t> file);

}  // namespace tonquil
