#include "picture/jpeg_develop.h"

// The loops are plain so that the compiler vectorizes them; on Linux for x86-64 it also makes an
// AVX2 copy, chosen at run time.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define TONQUIL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TONQUIL_VECTOR_CLONES
#endif

namespace tonquil {
namespace {

inline int ToByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

// One chroma plane of a row, upsampled to 2 * chromaWidth (or chromaWidth) values in `up`.
// The triangle filter weighs the nearer sample 3/4 and the next 1/4 in each direction it
// doubles; its rounding alternates between neighbouring outputs so that halves do not all round
// up. Rows of one or two samples are only repeated, as libjpeg does.
TONQUIL_VECTOR_CLONES void UpsamplePlane(const JpegSampling& sampling, const std::uint8_t* nearRow,
                                         const std::uint8_t* farRow, bool farIsAbove,
                                         std::int16_t* sums, std::int16_t* up) {
  const std::int64_t n = sampling.chromaWidth;
  const bool doubles = sampling.horizontal == 2;
  if (doubles && n <= 2) {
    for (std::int64_t i = 0; i < n; ++i) {
      up[2 * i] = nearRow[i];
      up[2 * i + 1] = nearRow[i];
    }
    return;
  }
  if (sampling.vertical == 1) {
    if (!doubles) {
      for (std::int64_t i = 0; i < n; ++i) up[i] = nearRow[i];
      return;
    }
    up[0] = nearRow[0];
    up[1] = static_cast<std::int16_t>((nearRow[0] * 3 + nearRow[1] + 2) >> 2);
    for (std::int64_t i = 1; i < n - 1; ++i) {
      up[2 * i] = static_cast<std::int16_t>((nearRow[i] * 3 + nearRow[i - 1] + 1) >> 2);
      up[2 * i + 1] = static_cast<std::int16_t>((nearRow[i] * 3 + nearRow[i + 1] + 2) >> 2);
    }
    up[2 * n - 2] = static_cast<std::int16_t>((nearRow[n - 1] * 3 + nearRow[n - 2] + 1) >> 2);
    up[2 * n - 1] = nearRow[n - 1];
    return;
  }
  // Half the rows: first between this row and the next nearest, in quarters.
  for (std::int64_t i = 0; i < n; ++i) {
    sums[i] = static_cast<std::int16_t>(nearRow[i] * 3 + farRow[i]);
  }
  if (!doubles) {
    const int bias = farIsAbove ? 1 : 2;
    for (std::int64_t i = 0; i < n; ++i) up[i] = static_cast<std::int16_t>((sums[i] + bias) >> 2);
    return;
  }
  up[0] = static_cast<std::int16_t>((sums[0] * 4 + 8) >> 4);
  up[1] = static_cast<std::int16_t>((sums[0] * 3 + sums[1] + 7) >> 4);
  for (std::int64_t i = 1; i < n - 1; ++i) {
    up[2 * i] = static_cast<std::int16_t>((sums[i] * 3 + sums[i - 1] + 8) >> 4);
    up[2 * i + 1] = static_cast<std::int16_t>((sums[i] * 3 + sums[i + 1] + 7) >> 4);
  }
  up[2 * n - 2] = static_cast<std::int16_t>((sums[n - 1] * 3 + sums[n - 2] + 8) >> 4);
  up[2 * n - 1] = static_cast<std::int16_t>((sums[n - 1] * 4 + 7) >> 4);
}

// YCbCr to RGB in 16-bit fixed point, each product rounded as libjpeg's tables round it:
// R = Y + 1.402 Cr, G = Y - 0.34414 Cb - 0.71414 Cr, B = Y + 1.772 Cb, Cb and Cr centred on 128.
TONQUIL_VECTOR_CLONES void ToPixels(const std::uint8_t* luma, const std::int16_t* cb,
                                    const std::int16_t* cr, std::int64_t width,
                                    std::uint32_t* out) {
  for (std::int64_t x = 0; x < width; ++x) {
    const int y = luma[x];
    const int b = cb[x] - 128;
    const int r = cr[x] - 128;
    const int red = ToByte(y + ((91881 * r + 32768) >> 16));
    const int green = ToByte(y + ((-22554 * b + 32768 - 46802 * r) >> 16));
    const int blue = ToByte(y + ((116130 * b + 32768) >> 16));
    out[x] = 0xFF000000u | static_cast<std::uint32_t>(red) << 16 |
             static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
  }
}

std::int64_t UpsampledWidth(const JpegSampling& sampling) {
  return sampling.chromaWidth * sampling.horizontal;
}

}  // namespace

std::size_t JpegDevelopScratch(const JpegSampling& sampling) {
  return static_cast<std::size_t>(2 * UpsampledWidth(sampling) + sampling.chromaWidth);
}

void DevelopJpegRow(const JpegSampling& sampling, const JpegRowSamples& samples,
                    std::int16_t* scratch, std::uint32_t* out) {
  std::int16_t* const cb = scratch;
  std::int16_t* const cr = cb + UpsampledWidth(sampling);
  std::int16_t* const sums = cr + UpsampledWidth(sampling);
  UpsamplePlane(sampling, samples.cbNear, samples.cbFar, samples.farIsAbove, sums, cb);
  UpsamplePlane(sampling, samples.crNear, samples.crFar, samples.farIsAbove, sums, cr);
  ToPixels(samples.luma, cb, cr, sampling.width, out);
}

}  // namespace tonquil
