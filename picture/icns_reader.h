#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "rgb_picture.h"

namespace tonquil {

// Reads, of an ICNS file, the largest image that decodes (pixel area, first in the file among
// equals), for a system without an ICNS decoder: packed 24-bit images (is32, il32, ih32, it32)
// with their 8-bit masks, and PNG images, which `decodePng` decodes. The file is checked as
// IcnsImageEntries checks it; other image types (1-, 4- and 8-bit, JPEG 2000, ARGB) are passed
// over. Null when none decodes.
RgbPicture ReadLargestIcns(
    std::span<const std::uint8_t> file,
    const std::function<RgbPicture(std::span<const std::uint8_t>)>& decodePng);

}  // namespace tonquil
