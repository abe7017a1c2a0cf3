#pragma once

#include <cstdint>

#include "base/avx2.h"

namespace tonquil {

// r + g + b of a pixel (0xAARRGGBB): three times its gray, which every pass looks its code up by.
inline int ChannelSum(std::uint32_t pixel) {
  return static_cast<int>((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF));
}

#ifdef TONQUIL_AVX2
// ChannelSum of eight pixels, in 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i ChannelSumsOfEight(__m256i pixels) {
  const __m256i lowByte = _mm256_set1_epi32(0xFF);
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_and_si256(pixels, lowByte),
                                           _mm256_and_si256(_mm256_srli_epi32(pixels, 8), lowByte)),
                          _mm256_and_si256(_mm256_srli_epi32(pixels, 16), lowByte));
}
#endif

}  // namespace tonquil
