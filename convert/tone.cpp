/*
 * Finds a picture's range of grays and turns tone settings into a table from each gray to a tone
 * value in sixteenths. The range that AddToRange widens over any number of pictures is what
 * normalize in ToneCurve stretches.
 */
#include "convert/tone.h"

#include <algorithm>
#include <cmath>

#include "convert/channel_sum.h"

namespace tonquil {

void AddToRange(PixelView picture, GrayRange& range) {
  for (std::int64_t y = 0; y < picture.height; ++y) {
    const std::uint32_t* row = picture.pixels + y * picture.stride;
    for (std::int64_t x = 0; x < picture.width; ++x) {
      const int gray = ChannelSum(row[x]) / 3;
      range.darkest = std::min(range.darkest, gray);
      range.lightest = std::max(range.lightest, gray);
    }
  }
}

std::array<std::uint16_t, 256> ToneCurve(const ToneSettings& settings, GrayRange range) {
  std::array<std::uint16_t, 256> curve{};
  for (int gray = 0; gray <= 255; ++gray) {
    double x = gray;
    if (settings.normalize && range.lightest > range.darkest) {
      // With darkest 50 and lightest 200, gray 125 becomes 75 * 255 / 150 = 127.5.
      x = (x - range.darkest) * 255.0 / (range.lightest - range.darkest);
    }
    x = std::clamp(x, 0.0, 255.0);
    if (settings.gamma) x = 255.0 * std::pow(x / 255.0, 1.0 / *settings.gamma);
    if (settings.contrast) x = 127.5 + (x - 127.5) * *settings.contrast;
    if (settings.brightness) x += *settings.brightness;
    x = std::clamp(x, 0.0, 255.0);
    if (settings.invert) x = 255.0 - x;
    // Scaling by kToneSteps maps gray 255 to kToneWhite, 4080.
    curve[static_cast<std::size_t>(gray)] = static_cast<std::uint16_t>(std::lround(x * kToneSteps));
  }
  return curve;
}

}  // namespace tonquil
