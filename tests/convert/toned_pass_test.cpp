#include "convert/toned_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "convert/text_writer.h"
#include "tests/support/test_files.h"

namespace tonquil {
namespace {

GrayLevels TableOfLevels(int count) {
  GrayLevels levels;
  for (int k = 0; k < count; ++k) {
    GrayCode& entry = levels.GrayTable[static_cast<std::size_t>(++levels.MaxLevel)];
    entry.bytes = {static_cast<char>('!' + k % 90), static_cast<char>('!' + k / 90)};
    entry.length = 2;
  }
  return levels;
}

// Floyd-Steinberg error diffusion read plainly: each row's errors accumulated in full rows, one
// pixel at a time, the shares that fall outside the picture dropped.
std::string PlainDiffusion(const std::vector<std::uint32_t>& pixels, std::int64_t width,
                           std::int64_t height, const GrayLevels& levels,
                           const ToneSettings& settings) {
  const std::array<std::uint16_t, 256> curve = ToneCurve(settings, GrayRange{});
  const int maxLevel = levels.MaxLevel;
  std::vector<int> current(static_cast<std::size_t>(width)), next(current.size());
  std::string art;
  for (std::int64_t y = 0; y < height; ++y) {
    std::fill(next.begin(), next.end(), 0);
    for (std::int64_t x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      const int gray = int((p & 255) + ((p >> 8) & 255) + ((p >> 16) & 255)) / 3;
      const int value = std::clamp(curve[static_cast<std::size_t>(gray)] + current[std::size_t(x)],
                                   0, kToneWhite);
      const int level = (value * maxLevel + kToneWhite / 2) / kToneWhite;
      const int error = value - (level * kToneWhite + maxLevel / 2) / maxLevel;
      const auto& code = levels.GrayTable[static_cast<std::size_t>(level)].bytes;
      art.append(code.data(), 2);
      const int right = (error * 7) >> 4;
      const int belowLeft = (error * 3) >> 4;
      const int below = (error * 5) >> 4;
      if (x + 1 < width) current[std::size_t(x + 1)] += right;
      if (x > 0) next[std::size_t(x - 1)] += belowLeft;
      next[std::size_t(x)] += below;
      if (x + 1 < width) next[std::size_t(x + 1)] += error - right - belowLeft - below;
    }
    art += "\r\n";
    std::swap(current, next);
  }
  return art;
}

// The pass diffuses rows side by side, from tables, with the edges apart, and carries its error
// from call to call: against the plain reading on random pictures handed over in uneven calls,
// for tables from two levels (the largest errors) to 256.
TEST(TonedPass, FloydSteinbergMatchesThePlainReading) {
  std::mt19937 random(11);
  ToneSettings dithered;
  dithered.dither = Dither::kFloydSteinberg;
  ToneSettings darkened = dithered;
  darkened.gamma = 0.6;
  for (const int levelCount : {2, 3, 10, 256}) {
    const GrayLevels levels = TableOfLevels(levelCount);
    for (const std::int64_t width : {1, 2, 3, 17, 1000}) {
      for (const ToneSettings& settings : {dithered, darkened}) {
        const std::int64_t height = 23;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
        for (auto& p : pixels) p = static_cast<std::uint32_t>(random());
        test::ScratchDir dir;
        const std::string path = dir.Path("art.txt");
        {
          TonedPass pass(levels, settings, GrayRange{}, width);
          TextWriter output(path);
          std::int64_t y = 0;
          for (const std::int64_t rows : {1, 2, 3, 5, 4, 1, 7}) {
            pass.Convert(PixelView{pixels.data() + y * width, width, rows, width}, output);
            y += rows;
          }
          ASSERT_EQ(y, height);
          output.Close();
        }
        EXPECT_EQ(test::ReadFile(path), PlainDiffusion(pixels, width, height, levels, settings))
            << levelCount << " levels, width " << width << (settings.gamma ? ", gamma" : "");
      }
    }
  }
}

}  // namespace
}  // namespace tonquil
