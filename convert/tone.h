#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/pixel_view.h"

namespace tonquil {

enum class Dither { kNone, kFloydSteinberg, kOrdered };

// Changes to each pixel's gray between the gray formula and the table, all off by default.
// They apply in this order: normalize, gamma, contrast, brightness, invert.
struct ToneSettings {
  bool normalize = false;          // stretch the picture's own range of grays to 0..255
  std::optional<double> gamma;     // gray' = 255 (gray / 255)^(1 / gamma): above 1 lightens
  std::optional<double> contrast;  // distance from middle gray (127.5) times this factor
  std::optional<int> brightness;   // added to the gray
  bool invert = false;             // gray' = 255 - gray
  Dither dither = Dither::kNone;   // spread each pixel's error over the table's levels

  // True when the conversion is the plain one, byte for byte.
  bool IsPlain() const {
    return !normalize && !gamma && !contrast && !brightness && !invert && dither == Dither::kNone;
  }
};

// The darkest and lightest gray of a picture; empty (darkest > lightest) before any pixel.
struct GrayRange {
  int darkest = 255;
  int lightest = 0;
};

// Widens `range` by the grays, (r + g + b) / 3, of every pixel of `picture`.
void AddToRange(PixelView picture, GrayRange& range);

// Tone values are grays in sixteenths, 0 to 255 * 16, so dithering keeps what rounding drops.
inline constexpr int kToneSteps = 16;
inline constexpr int kToneWhite = 255 * kToneSteps;

// The tone value of every gray under `settings`; `range` is used by normalize, and an empty range
// or one of a single gray leaves the grays where they are.
std::array<std::uint16_t, 256> ToneCurve(const ToneSettings& settings, GrayRange range);

}  // namespace tonquil
