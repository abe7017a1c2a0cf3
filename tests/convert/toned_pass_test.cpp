#include "convert/toned_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "convert/text_writer.h"
#include "tests/support/plain_readings.h"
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
        EXPECT_EQ(test::ReadFile(path),
                  test::PlainDiffusion(pixels, {width, height}, levels, settings))
            << levelCount << " levels, width " << width << (settings.gamma ? ", gamma" : "");
      }
    }
  }
}

}  // namespace
}  // namespace tonquil
