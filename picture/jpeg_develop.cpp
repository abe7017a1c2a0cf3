#include "picture/jpeg_develop.h"

#include "base/avx2.h"

namespace tonquil {
namespace {

inline int ToByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

#ifdef TONQUIL_AVX2
// WeighRows, Quarters and Triangle below, sixteen values a step; each returns where it stopped.
// Every value stays below 4 * 1020 + 8, so 16-bit lanes hold them.
__attribute__((target("avx2"))) std::int64_t WeighRowsAvx2(const std::uint8_t* nearRow,
                                                           const std::uint8_t* farRow,
                                                           std::int64_t n, std::int16_t* sums) {
  std::int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i nearer =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nearRow + i)));
    const __m256i farther =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(farRow + i)));
    const __m256i thrice = _mm256_add_epi16(nearer, _mm256_add_epi16(nearer, nearer));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), _mm256_add_epi16(thrice, farther));
  }
  return i;
}

__attribute__((target("avx2"))) std::int64_t QuartersAvx2(const std::int16_t* sums, std::int64_t n,
                                                          int bias, std::int16_t* up) {
  const __m256i biases = _mm256_set1_epi16(static_cast<std::int16_t>(bias));
  std::int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(up + i),
                        _mm256_srli_epi16(_mm256_add_epi16(sum, biases), 2));
  }
  return i;
}

// From sample 1 on, as sample 0 has no left neighbour.
__attribute__((target("avx2"))) std::int64_t TriangleAvx2(const std::int16_t* sums, std::int64_t n,
                                                          int evenBias, int oddBias,
                                                          std::int16_t* up) {
  const __m256i evenBiases = _mm256_set1_epi16(static_cast<std::int16_t>(evenBias));
  const __m256i oddBiases = _mm256_set1_epi16(static_cast<std::int16_t>(oddBias));
  std::int64_t i = 1;
  for (; i + 16 < n; i += 16) {
    const __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
    const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i - 1));
    const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 1));
    const __m256i thrice = _mm256_add_epi16(sum, _mm256_add_epi16(sum, sum));
    const __m256i even =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(thrice, left), evenBiases), 4);
    const __m256i odd =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(thrice, right), oddBiases), 4);
    // Interleaving works within each half; the permutes put the halves in order.
    const __m256i low = _mm256_unpacklo_epi16(even, odd);
    const __m256i high = _mm256_unpackhi_epi16(even, odd);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(up + 2 * i),
                        _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(up + 2 * i + 16),
                        _mm256_permute2x128_si256(low, high, 0x31));
  }
  return i;
}
#endif

// 3 * near + far for each sample: the two chroma rows that a pixel row lies between, in quarters.
void WeighRows(const std::uint8_t* nearRow, const std::uint8_t* farRow, std::int64_t n,
               std::int16_t* sums) {
  std::int64_t i = 0;
#ifdef TONQUIL_AVX2
  if (HasAvx2()) i = WeighRowsAvx2(nearRow, farRow, n, sums);
#endif
  for (; i < n; ++i) sums[i] = static_cast<std::int16_t>(nearRow[i] * 3 + farRow[i]);
}

// The weighed rows back to samples, one each.
void Quarters(const std::int16_t* sums, std::int64_t n, int bias, std::int16_t* up) {
  std::int64_t i = 0;
#ifdef TONQUIL_AVX2
  if (HasAvx2()) i = QuartersAvx2(sums, n, bias, up);
#endif
  for (; i < n; ++i) up[i] = static_cast<std::int16_t>((sums[i] + bias) >> 2);
}

// The weighed rows to two samples each, the nearer weighed 3/4 and the next 1/4 on each side; the
// first and last sample stand in for their missing neighbours.
void Triangle(const std::int16_t* sums, std::int64_t n, int evenBias, int oddBias,
              std::int16_t* up) {
  const auto blend = [&](std::int64_t i, std::int64_t neighbour, int bias) {
    return static_cast<std::int16_t>((sums[i] * 3 + sums[neighbour] + bias) >> 4);
  };
  up[0] = blend(0, 0, evenBias);
  std::int64_t i = 1;
#ifdef TONQUIL_AVX2
  if (HasAvx2()) i = TriangleAvx2(sums, n, evenBias, oddBias, up);
#endif
  up[1] = blend(0, 1, oddBias);
  for (; i < n - 1; ++i) {
    up[2 * i] = blend(i, i - 1, evenBias);
    up[2 * i + 1] = blend(i, i + 1, oddBias);
  }
  up[2 * n - 2] = blend(n - 1, n - 2, evenBias);
  up[2 * n - 1] = blend(n - 1, n - 1, oddBias);
}

// One chroma plane of a row, upsampled to 2 * chromaWidth (or chromaWidth) values in `up`, as
// libjpeg's triangle filter does it. Its rounding alternates between neighbouring outputs so that
// halves do not all round up. Rows of one or two samples are only repeated, as libjpeg does.
void UpsamplePlane(const JpegSampling& sampling, const std::uint8_t* nearRow,
                   const std::uint8_t* farRow, bool farIsAbove, std::int16_t* sums,
                   std::int16_t* up) {
  const std::int64_t n = sampling.chromaWidth;
  const bool doubles = sampling.horizontal == 2;
  if (doubles && n <= 2) {
    for (std::int64_t i = 0; i < n; ++i) {
      up[2 * i] = nearRow[i];
      up[2 * i + 1] = nearRow[i];
    }
    return;
  }
  // A chroma row of its own pixel row counts as a pair of itself: four quarters of one row.
  const bool halfRows = sampling.vertical == 2;
  WeighRows(nearRow, halfRows ? farRow : nearRow, n, sums);
  if (!doubles) {
    Quarters(sums, n, halfRows && farIsAbove ? 1 : 2, up);
  } else if (halfRows) {
    Triangle(sums, n, 8, 7, up);
  } else {
    // libjpeg's biases 1 and 2 on the row alone, four times over.
    Triangle(sums, n, 4, 8, up);
  }
}

#ifdef TONQUIL_AVX2
// value times factor / 65536, rounded half up, in each 16-bit lane.
__attribute__((target("avx2"))) inline __m256i RoundedFraction(__m256i value, __m256i factor) {
  return _mm256_add_epi16(_mm256_mulhi_epi16(value, factor),
                          _mm256_srli_epi16(_mm256_mullo_epi16(value, factor), 15));
}

// ToPixels below, sixteen pixels a step, in 16-bit lanes where the products allow. Each product
// of a factor above 1 is split into a whole multiple and a fraction below one: 1.402 Cr is
// Cr + 0.402 Cr, 1.772 Cb is 2 Cb - 0.228 Cb, and -0.71414 Cr is -Cr + 0.28586 Cr; the high half
// of a 16-bit product is the fraction rounded down, and the top bit of its low half says whether
// adding one half carries. Exact for every Cb and Cr. Returns how many pixels it did.
__attribute__((target("avx2"))) std::int64_t ToPixelsAvx2(const std::uint8_t* luma,
                                                          const std::int16_t* cb,
                                                          const std::int16_t* cr,
                                                          std::int64_t width, std::uint32_t* out) {
  const __m256i centre = _mm256_set1_epi16(128);
  const __m256i redFraction = _mm256_set1_epi16(26345);    // 91881 - 65536
  const __m256i blueFraction = _mm256_set1_epi16(-14942);  // 116130 - 2 * 65536
  const __m256i greenFactors = _mm256_set1_epi32(18734 << 16 | (-22554 & 0xFFFF));
  const __m256i half = _mm256_set1_epi32(32768);
  const __m256i opaque = _mm256_set1_epi16(255);
  std::int64_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i y =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
    const __m256i b =
        _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb + x)), centre);
    const __m256i r =
        _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr + x)), centre);
    const __m256i red = _mm256_add_epi16(y, _mm256_add_epi16(r, RoundedFraction(r, redFraction)));
    const __m256i blue = _mm256_add_epi16(
        y, _mm256_add_epi16(_mm256_add_epi16(b, b), RoundedFraction(b, blueFraction)));
    // Green takes two products at once, in 32 bits: pairs of Cb and Cr, then back in order.
    const __m256i low = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(b, r), greenFactors), half), 16);
    const __m256i high = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(b, r), greenFactors), half), 16);
    const __m256i green = _mm256_add_epi16(_mm256_sub_epi16(y, r), _mm256_packs_epi32(low, high));
    // Saturating to bytes is the clamp; then B, G, R, A per pixel, in order.
    const __m256i blueGreen = _mm256_packus_epi16(blue, green);
    const __m256i redAlpha = _mm256_packus_epi16(red, opaque);
    const __m256i bg = _mm256_unpacklo_epi8(blueGreen, _mm256_srli_si256(blueGreen, 8));
    const __m256i ra = _mm256_unpacklo_epi8(redAlpha, _mm256_srli_si256(redAlpha, 8));
    const __m256i first = _mm256_unpacklo_epi16(bg, ra);
    const __m256i second = _mm256_unpackhi_epi16(bg, ra);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8),
                        _mm256_permute2x128_si256(first, second, 0x31));
  }
  return x;
}
#endif

// YCbCr to RGB in 16-bit fixed point, each product rounded as libjpeg's tables round it:
// R = Y + 1.402 Cr, G = Y - 0.34414 Cb - 0.71414 Cr, B = Y + 1.772 Cb, Cb and Cr centred on 128.
void ToPixels(const std::uint8_t* luma, const std::int16_t* cb, const std::int16_t* cr,
              std::int64_t width, std::uint32_t* out) {
  std::int64_t x = 0;
#ifdef TONQUIL_AVX2
  if (HasAvx2()) x = ToPixelsAvx2(luma, cb, cr, width, out);
#endif
  for (; x < width; ++x) {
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
