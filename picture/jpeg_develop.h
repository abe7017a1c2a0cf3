#pragma once

#include <cstddef>
#include <cstdint>

namespace tonquil {

// How a YCbCr JPEG's chroma is sampled against its luma: each chroma sample covers
// `horizontal` x `vertical` luma samples (1 or 2 each).
struct JpegSampling {
  std::int64_t width = 0;        // pixels in a row, the luma samples
  std::int64_t chromaWidth = 0;  // chroma samples in a row
  int horizontal = 1;
  int vertical = 1;
};

// One pixel row's samples, as libjpeg gives them undeveloped: the luma row, and for each chroma
// plane the row nearest to it and, where the chroma has half the rows, the next nearest (the row
// above for an even pixel row, below for an odd one; at the picture's edges the nearest again).
struct JpegRowSamples {
  const std::uint8_t* luma = nullptr;
  const std::uint8_t* cbNear = nullptr;
  const std::uint8_t* cbFar = nullptr;
  const std::uint8_t* crNear = nullptr;
  const std::uint8_t* crFar = nullptr;
  bool farIsAbove = false;
};

// Room DevelopJpegRow needs for its working rows, in 16-bit values.
std::size_t JpegDevelopScratch(const JpegSampling& sampling);

// Turns one row into opaque pixels (0xFFRRGGBB) exactly as libjpeg-turbo does when it is asked
// for RGB with its default settings: its "fancy" (triangle filter) upsampling, then its YCbCr to
// RGB conversion, to the same bit.
void DevelopJpegRow(const JpegSampling& sampling, const JpegRowSamples& samples,
                    std::int16_t* scratch, std::uint32_t* out);

}  // namespace tonquil
