#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

enum class JpegColours { kGray, kYCbCr, kRgb, kCmykAdobe, kCmykPlain, kYcck };

struct JpegSettings {
  JpegColours colours = JpegColours::kYCbCr;
  int lumaH = 2;  // sampling factors of the first component: 2x2 is 4:2:0, 2x1 4:2:2, 1x1 4:4:4
  int lumaV = 2;
  bool progressive = false;
  int restartRows = 0;      // restart marker every this many MCU rows
  int exifOrientation = 0;  // an EXIF block with this orientation, when not 0
  int quality = 85;
};

// Written with libjpeg. CMYK pictures store the inverted values Adobe's software writes.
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
