#include "convert/toned_pass.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/avx2.h"
#include "convert/channel_sum.h"

namespace tonquil {
namespace {

// The 8 x 8 Bayer matrix: every threshold from 0 to 63 once, neighbours far apart.
constexpr std::array<std::array<int, 8>, 8> kBayer = {{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

inline void PutCode(char* out, std::int64_t x, std::uint16_t code) {
  std::memcpy(out + 2 * x, &code, 2);
}

#ifdef TONQUIL_AVX2
__attribute__((target("avx2"))) inline __m256i SumsOfEight(const std::uint32_t* pixels) {
  return ChannelSumsOfEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)));
}

// ChannelSums below, sixteen pixels a step. Returns how many it did.
__attribute__((target("avx2"))) std::int64_t ChannelSumsAvx2(const std::uint32_t* row,
                                                             std::int64_t width,
                                                             std::uint16_t* sums) {
  std::int64_t x = 0;
  for (; x + 16 <= width; x += 16) {
    // Packing works within each half; the permute puts the halves in order.
    const __m256i packed = _mm256_packus_epi32(SumsOfEight(row + x), SumsOfEight(row + x + 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + x),
                        _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return x;
}
#endif

// r + g + b of each pixel of a row, ahead of the diffusion, which then has fewer steps per pixel.
void ChannelSums(const std::uint32_t* row, std::int64_t width, std::uint16_t* sums) {
  std::int64_t x = 0;
#ifdef TONQUIL_AVX2
  if (HasAvx2()) x = ChannelSumsAvx2(row, width, sums);
#endif
  for (; x < width; ++x) sums[x] = static_cast<std::uint16_t>(ChannelSum(row[x]));
}

// What one row's error diffusion carries from pixel to pixel.
struct Diffusion {
  int right = 0;       // owed to the next pixel
  int below = 0;       // owed so far to the pixel below and left of this one
  int belowRight = 0;  // owed so far to the pixel below this one
};

}  // namespace

TonedPass::TonedPass(const GrayLevels& levels, const ToneSettings& settings, GrayRange range,
                     std::int64_t width)
    : dither_(settings.dither), maxLevel_(levels.MaxLevel), width_(width) {
  lines_.resize(static_cast<std::size_t>(kDiffusedRows * 2 * width));
  if (maxLevel_ < 0 || maxLevel_ > 255) {
    throw std::invalid_argument("the gray-level table holds no code");
  }
  for (int k = 0; k <= maxLevel_; ++k) {
    std::memcpy(&levelCode_[static_cast<std::size_t>(k)],
                levels.GrayTable[static_cast<std::size_t>(k)].bytes.data(), 2);
  }
  const std::array<std::uint16_t, 256> curve = ToneCurve(settings, range);
  for (int sum = 0; sum < kSums; ++sum) {
    const std::uint16_t value = curve[static_cast<std::size_t>(sum / 3)];
    valueBySum_[static_cast<std::size_t>(sum)] = value;
    // Back to a whole gray, then the plain pass's choice of entry.
    const int gray = (value + kToneSteps / 2) / kToneSteps;
    codeBySum_[static_cast<std::size_t>(sum)] =
        levelCode_[static_cast<std::size_t>(gray * maxLevel_ / 255)];
  }
  // One level has nothing to spread an error over.
  if (maxLevel_ == 0) dither_ = Dither::kNone;
  if (dither_ == Dither::kFloydSteinberg) {
    // Indexed by a value before clamping, from -kToneWhite to 2 kToneWhite: an error is at most
    // half the gap between two levels (half of kToneWhite, plus rounding), and a pixel receives
    // at most one whole error in shares, so a value plus what it receives stays within that.
    diffusedCode_.resize(3 * kToneWhite + 1);
    shares_.resize(3 * kToneWhite + 1);
    for (int raw = -kToneWhite; raw <= 2 * kToneWhite; ++raw) {
      const int value = std::clamp(raw, 0, kToneWhite);
      const int level = (value * maxLevel_ + kToneWhite / 2) / kToneWhite;
      const int levelValue = (level * kToneWhite + maxLevel_ / 2) / maxLevel_;
      const int error = value - levelValue;
      const int right = (error * 7) >> 4;
      const int belowLeft = (error * 3) >> 4;
      const int below = (error * 5) >> 4;
      const auto at = static_cast<std::size_t>(raw + kToneWhite);
      diffusedCode_[at] = levelCode_[static_cast<std::size_t>(level)];
      shares_[at] = {static_cast<std::int16_t>(right), static_cast<std::int16_t>(belowLeft),
                     static_cast<std::int16_t>(below),
                     static_cast<std::int16_t>(error - right - belowLeft - below)};
    }
    sums_.resize(static_cast<std::size_t>(kDiffusedRows * width));
    carry_.assign(static_cast<std::size_t>(width + 1), 0);
    between_.assign(static_cast<std::size_t>((kDiffusedRows - 1) * (width + 1)), 0);
  }
}

void TonedPass::ConvertRow(const std::uint32_t* row, char* out) {
  // Tables in locals: the code bytes stored could alias members.
  const std::uint16_t* const codeBySum = codeBySum_.data();
  const std::uint16_t* const valueBySum = valueBySum_.data();
  const std::uint16_t* const codes = levelCode_.data();
  const std::int64_t width = width_;
  const int maxLevel = maxLevel_;
  switch (dither_) {
    case Dither::kNone:
      for (std::int64_t x = 0; x < width; ++x) PutCode(out, x, codeBySum[ChannelSum(row[x])]);
      break;
    case Dither::kOrdered: {
      // The threshold moves each value up by a fraction of a level before it is rounded down, so
      // a flat field shows each of the two nearest levels in proportion to its nearness.
      std::array<int, 8> thresholds{};
      for (std::size_t i = 0; i < 8; ++i) {
        thresholds[i] = (2 * kBayer[static_cast<std::size_t>(y_ % 8)][i] + 1) * kToneWhite / 128;
      }
      for (std::int64_t x = 0; x < width; ++x) {
        const int value = valueBySum[ChannelSum(row[x])];
        const int level =
            (value * maxLevel + thresholds[static_cast<std::size_t>(x & 7)]) / kToneWhite;
        PutCode(out, x, codes[std::min(maxLevel, level)]);
      }
      break;
    }
    case Dither::kFloydSteinberg:
      break;  // rows go through Diffuse, several at a time
  }
}

// Each pixel's error feeds the next one's, so a row is one long chain of dependent steps; Rows
// rows go side by side instead, each a pixel behind the one above, whose shares it then has.
// Row k hands its shares to row k + 1 through between_; the last row's go to carry_, in place,
// as index x is written only after x + 1 was read. The rows share their pointers, so that the
// steps keep everything in registers.
template <int Rows>
void TonedPass::Diffuse(const std::uint32_t* first, std::int64_t stride) {
  // Everything the steps read, in locals: the code bytes they store could alias members.
  const std::uint16_t* const codes = diffusedCode_.data() + kToneWhite;
  const Shares* const shares = shares_.data() + kToneWhite;
  const std::uint16_t* const valueBySum = valueBySum_.data();
  const std::int64_t width = width_;
  std::int32_t* const carry = carry_.data();
  std::int32_t* const between = between_.data();
  char* const lines = lines_.data();
  std::uint16_t* const sums = sums_.data();
  for (int k = 0; k < Rows; ++k) ChannelSums(first + k * stride, width, sums + k * width);
  std::array<Diffusion, Rows> states{};
  const auto carryIn = [&](int k) { return k == 0 ? carry : between + (k - 1) * (width + 1); };
  const auto carryOut = [&](int k) { return k == Rows - 1 ? carry : between + k * (width + 1); };
  // Row k's pixel `at`. One step: the nearest level, 7/16 of the error to the right, 3/16, 5/16
  // and the rest to the three pixels below. The shares for the row below stay in registers until
  // the last is known: the pixel below and left of this one gets it now, at index at (index i is
  // pixel i - 1 of the row below).
  const auto diffuseOne = [&](int k, std::int64_t at) {
    Diffusion& state = states[static_cast<std::size_t>(k)];
    const int raw = valueBySum[sums[k * width + at]] + carryIn(k)[at + 1] + state.right;
    const Shares& share = shares[raw];
    state.right = share.right;
    PutCode(lines + k * 2 * width, at, codes[raw]);
    carryOut(k)[at] = state.below + share.belowLeft;
    state.below = state.belowRight + share.below;
    state.belowRight = share.belowRight;
  };
  // Where rows start and end, some of them have no pixel at x; a row's last one hands on what
  // it still owes the pixel below it (its share below right falls outside the picture).
  const auto diffuseEdge = [&](std::int64_t x) {
    for (int k = 0; k < Rows; ++k) {
      const std::int64_t at = x - k;
      if (at < 0 || at >= width) continue;
      diffuseOne(k, at);
      if (at == width - 1) carryOut(k)[width] = states[static_cast<std::size_t>(k)].below;
    }
  };
  const std::int64_t end = width + Rows - 1;
  std::int64_t x = 0;
  for (; x < std::min<std::int64_t>(Rows - 1, end); ++x) diffuseEdge(x);
  for (; x < width - 1; ++x) {
    for (int k = 0; k < Rows; ++k) diffuseOne(k, x - k);
  }
  for (; x < end; ++x) diffuseEdge(x);
}

void TonedPass::Convert(PixelView rows, TextWriter& output) {
  const auto write = [&](int k) {
    output.Write(lines_.data() + k * 2 * width_, static_cast<std::size_t>(2 * width_));
    output.WriteLineEnd();
  };
  for (std::int64_t y = 0; y < rows.height;) {
    const std::uint32_t* row = rows.pixels + y * rows.stride;
    if (dither_ != Dither::kFloydSteinberg) {
      ConvertRow(row, lines_.data());
      write(0);
      ++y;
      ++y_;
      continue;
    }
    const int together = rows.height - y >= kDiffusedRows ? kDiffusedRows : 1;
    if (together == kDiffusedRows) {
      Diffuse<kDiffusedRows>(row, rows.stride);
    } else {
      Diffuse<1>(row, rows.stride);
    }
    for (int k = 0; k < together; ++k) write(k);
    y += together;
    y_ += together;
  }
}

}  // namespace tonquil
