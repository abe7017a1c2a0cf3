#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/jpeg_encoder.h"

namespace tonquil::test {

// A picture as the tests generate it: RGBA, 8 bits a channel, row after row.
struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> samples;  // 4 per pixel
};

// Smooth shading with fine detail and noise, so decoders round, upsample and dither everywhere;
// `alpha` adds every kind of transparency.
Rgba PhotoLike(int width, int height, std::uint32_t seed, bool alpha = false);

// Written by the tests' JPEG encoder. CMYK pictures store the inverted values Adobe's software
// writes.
std::string JpegBytes(const Rgba& picture, const JpegSettings& settings);

enum class PngColours { kGray, kGrayAlpha, kPalette, kRgb, kRgbAlpha };

struct PngSettings {
  PngColours colours = PngColours::kRgb;
  int bitDepth = 8;
  bool transparency = false;  // a tRNS chunk (palette alphas, or one transparent gray or colour)
  bool gamma = false;         // a gAMA chunk
  bool iccProfile = false;    // an iCCP chunk
  bool interlaced = false;
};

// Written with libpng; samples are reduced to the colour type and depth as the settings say.
std::string PngBytes(const Rgba& picture, const PngSettings& settings);

}  // namespace tonquil::test
