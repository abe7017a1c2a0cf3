#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/area_scaler.h"
#include "convert/gray_table.h"
#include "convert/tone.h"

namespace tonquil::test {

// The rules read plainly, pixel by pixel and in full rows, for the fast code to be held to.

using Pixels = std::vector<std::uint32_t>;

// `source` at size `to`: each output pixel's rectangle over the source, each source pixel
// weighted by the area it shares with it (enlarging a side: the pixel under the centre), per
// channel, halves up.
std::uint32_t PlainScaledPixel(const Pixels& source, PictureSize from, PictureSize to,
                               std::int64_t x, std::int64_t y);
Pixels PlainScaled(const Pixels& source, PictureSize from, PictureSize to);

// The plain pass: gray (r + g + b) / 3, code of entry gray * MaxLevel / 255, CR LF a row.
std::string PlainArt(const Pixels& pixels, PictureSize size, const GrayLevels& levels);

// Floyd-Steinberg error diffusion: each row's errors accumulated in full rows, one pixel at a
// time, the shares that fall outside the picture dropped.
std::string PlainDiffusion(const Pixels& pixels, PictureSize size, const GrayLevels& levels,
                           const ToneSettings& settings);

}  // namespace tonquil::test
