/*
 * Straightforward reference computations for tests. They scale pixels by exact area averaging when
 * shrinking and by nearest neighbour when enlarging, map gray to text art, and produce
 * error-diffused art using integer Floyd-Steinberg weights. Each works pixel by pixel on
 * 0xAARRGGBB values and PictureSize, with no optimisation, so converter output can be checked
 * against it.
 */
#include "tests/support/plain_readings.h"

#include <algorithm>
#include <array>

namespace tonquil::test {

std::uint32_t PlainScaledPixel(const Pixels& source, PictureSize from, PictureSize to,
                               std::int64_t x, std::int64_t y) {
  // When enlarging, source j has weight 1 only if the output centre falls in it. For example, with
  // src 2 and dst 4, output 3 picks (7 * 2) / 8 = 1. When shrinking, the weight is the overlap of
  // the two spans in units of 1 / (src * dst). For example, with src 3 and dst 2, output 0 covers
  // [0, 3) and source 1 covers [2, 4), so the overlap is 1.
  const auto weight = [](std::int64_t out, std::int64_t j, std::int64_t src, std::int64_t dst) {
    if (dst >= src) return static_cast<std::int64_t>((2 * out + 1) * src / (2 * dst) == j);
    const std::int64_t lo = std::max(out * src, j * dst);
    const std::int64_t hi = std::min((out + 1) * src, (j + 1) * dst);
    return std::max<std::int64_t>(0, hi - lo);
  };
  std::int64_t sums[3] = {0, 0, 0};
  std::int64_t total = 0;
  for (std::int64_t j = 0; j < from.height; ++j) {
    const std::int64_t rowWeight = weight(y, j, from.height, to.height);
    // Rows with no weight are skipped, so only the rows that overlap output row y are visited.
    if (rowWeight == 0) continue;
    for (std::int64_t i = 0; i < from.width; ++i) {
      const std::int64_t w = weight(x, i, from.width, to.width) * rowWeight;
      const std::uint32_t pixel = source[static_cast<std::size_t>(j * from.width + i)];
      // The three low bytes, blue, green and red, are summed separately. Alpha is not used.
      for (int c = 0; c < 3; ++c) sums[c] += w * ((pixel >> (8 * c)) & 0xFF);
      total += w;
    }
  }
  std::uint32_t result = 0xFF000000u;
  for (int c = 0; c < 3; ++c) {
    // The rounded average is (2 * sum + total) / (2 * total). For example, a sum of 5 over a total
    // of 2 gives 12 / 4 = 3.
    result |= static_cast<std::uint32_t>((2 * sums[c] + total) / (2 * total)) << (8 * c);
  }
  return result;
}

Pixels PlainScaled(const Pixels& source, PictureSize from, PictureSize to) {
  Pixels out;
  out.reserve(static_cast<std::size_t>(to.width * to.height));
  for (std::int64_t y = 0; y < to.height; ++y) {
    for (std::int64_t x = 0; x < to.width; ++x)
      out.push_back(PlainScaledPixel(source, from, to, x, y));
  }
  return out;
}

namespace {

int GrayOf(std::uint32_t p) { return int((p & 255) + ((p >> 8) & 255) + ((p >> 16) & 255)) / 3; }

}  // namespace

std::string PlainArt(const Pixels& pixels, PictureSize size, const GrayLevels& levels) {
  std::string art;
  for (std::int64_t y = 0; y < size.height; ++y) {
    for (std::int64_t x = 0; x < size.width; ++x) {
      const int gray = GrayOf(pixels[static_cast<std::size_t>(y * size.width + x)]);
      art.append(
          levels.GrayTable[static_cast<std::size_t>(gray * levels.MaxLevel / 255)].bytes.data(), 2);
    }
    art += "\r\n";
  }
  return art;
}

std::string PlainDiffusion(const Pixels& pixels, PictureSize size, const GrayLevels& levels,
                           const ToneSettings& settings) {
  // The tone curve maps each gray from 0 to 255 to a tone value from 0 to kToneWhite.
  const std::array<std::uint16_t, 256> curve = ToneCurve(settings, GrayRange{});
  const int maxLevel = levels.MaxLevel;
  const auto width = static_cast<std::size_t>(size.width);
  // current holds the error carried into this row and next the error for the row below. Both are
  // one value per column.
  std::vector<int> current(width), next(width);
  std::string art;
  for (std::int64_t y = 0; y < size.height; ++y) {
    std::fill(next.begin(), next.end(), 0);
    for (std::size_t x = 0; x < width; ++x) {
      const int gray = GrayOf(pixels[static_cast<std::size_t>(y) * width + x]);
      // The carried error may push the value out of range, so it is clamped to 0 through
      // kToneWhite before quantising.
      const int value =
          std::clamp(curve[static_cast<std::size_t>(gray)] + current[x], 0, kToneWhite);
      // The level is the one nearest to the value on a scale from 0 to maxLevel. The error is the
      // value minus that level's tone, rounded the same way.
      const int level = (value * maxLevel + kToneWhite / 2) / kToneWhite;
      const int error = value - (level * kToneWhite + maxLevel / 2) / maxLevel;
      art.append(levels.GrayTable[static_cast<std::size_t>(level)].bytes.data(), 2);
      // Shifting right floors, so the last neighbour takes whatever is left of the error. For
      // example, an error of 10 gives 4 to the right, 1 below left, 3 below and 2 below right.
      // Shares past the edges are dropped.
      const int right = (error * 7) >> 4;
      const int belowLeft = (error * 3) >> 4;
      const int below = (error * 5) >> 4;
      if (x + 1 < width) current[x + 1] += right;
      if (x > 0) next[x - 1] += belowLeft;
      next[x] += below;
      if (x + 1 < width) next[x + 1] += error - right - belowLeft - below;
    }
    art += "\r\n";
    // After the swap, the next row's errors become current, and the old buffer is zeroed at the
    // start of the next row.
    std::swap(current, next);
  }
  return art;
}

}  // namespace tonquil::test
