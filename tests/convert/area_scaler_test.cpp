/*
 * Tests ScaledSize and the area-averaging AreaScaler with exact small cases, a random comparison
 * against a plain per-pixel reading of the rule, and extreme ratios. Scaled feeds source rows one
 * at a time to AddRow, which returns how many output rows that source row completes. Each
 * completed row is read from row() before the next AddRow. When enlarging vertically, that one row
 * is copied several times.
 */
#include "convert/area_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/plain_readings.h"

namespace tonquil {
namespace {

using test::Pixels;

// Packs opaque 0xAARRGGBB. Each channel must stay within 0..255, or it spills into the channel
// above it.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000u | r << 16 | g << 8 | b;
}
std::uint32_t Gray(std::uint32_t level) { return Rgb(level, level, level); }

Pixels Scaled(const Pixels& source, PictureSize from, PictureSize to) {
  AreaScaler scaler(from, to);
  Pixels out;
  for (std::int64_t y = 0; y < from.height; ++y) {
    // AddRow returns 0 while a shrinking output row is still gathering source rows, and more than
    // 1 when one source row finishes several enlarged rows. The same row() is copied for each.
    for (std::int64_t n = scaler.AddRow(source.data() + y * from.width); n > 0; --n) {
      out.insert(out.end(), scaler.row(), scaler.row() + to.width);
    }
  }
  return out;
}

TEST(ScaledSize, OneSideKeepsTheAspectRatioRoundedAndBothSetTheSize) {
  struct Case {
    PictureSize picture;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    PictureSize expected;
  };
  // Traced: for 6000x4000 at width 200, the height is 4000 * 200 / 6000 = 133.3, which rounds to
  // 133. For 4x2 at width 3 it is 1.5, which rounds up to 2. A result below one becomes 1. The
  // last case gives a width of 65535 * 65535, which needs 64 bits.
  const Case cases[] = {
      {{6000, 4000}, 200, {}, {200, 133}},  // 133.3
      {{4000, 6000}, 200, {}, {200, 300}},
      {{4, 2}, 3, {}, {3, 2}},       // 1.5 rounds up
      {{3, 1}, 2, {}, {2, 1}},       // 0.67
      {{1000, 1}, 10, {}, {10, 1}},  // 0.01, but at least one row
      {{1, 1000}, {}, 10, {1, 10}},  // likewise one column
      {{1, 1}, 5, {}, {5, 5}},
      {{640, 480}, {}, 24, {32, 24}},
      {{7, 3}, {}, 2, {5, 2}},         // 4.67
      {{640, 480}, 10, 50, {10, 50}},  // both: exactly that, whatever the ratio
      {{640, 480}, {}, {}, {640, 480}},
      {{65535, 1}, {}, 65535, {65535LL * 65535, 65535}},
  };
  for (const Case& c : cases) {
    const PictureSize size = ScaledSize(c.picture, c.width, c.height);
    EXPECT_EQ(size.width, c.expected.width) << c.picture.width << "x" << c.picture.height;
    EXPECT_EQ(size.height, c.expected.height) << c.picture.width << "x" << c.picture.height;
  }
}

TEST(AreaScaler, SmallExactCases) {
  struct Case {
    const char* name;
    PictureSize from;
    Pixels source;
    PictureSize to;
    Pixels expected;
  };
  // Each output pixel averages, per channel, the source area it covers, weighted by overlap, with
  // halves rounded up. Traced for 3x1 to 2: each output covers 1.5 source pixels, so red is (0 +
  // 0.5 * 90) / 1.5 = 30 and (0.5 * 90 + 255) / 1.5 = 200.
  const Case cases[] = {
      {"4x2 to width 2: each output averages a 2x2 block",
       {4, 2},
       {Gray(10), Gray(20), Gray(30), Gray(40), Gray(50), Gray(60), Gray(70), Gray(80)},
       {2, 1},
       {Gray(35), Gray(55)}},
      {"3x1 to width 2: the middle pixel counts half for each, per channel",
       {3, 1},
       {Rgb(0, 30, 255), Rgb(90, 60, 0), Rgb(255, 90, 30)},
       {2, 1},
       {Rgb(30, 40, 170), Rgb(200, 80, 20)}},
      {"1x1 to 5x5 repeats the pixel", {1, 1}, {Rgb(1, 2, 3)}, {5, 5}, Pixels(25, Rgb(1, 2, 3))},
      {"halves round up", {2, 1}, {Gray(0), Gray(1)}, {1, 1}, {Gray(1)}},
      {"2x1 to 5x1: each output takes the pixel under its centre",
       {2, 1},
       {Gray(7), Gray(9)},
       {5, 1},
       {Gray(7), Gray(7), Gray(9), Gray(9), Gray(9)}},
      {"3x2 to 2x3: columns shrink while rows repeat",
       {3, 2},
       {Gray(0), Gray(90), Gray(255), Gray(30), Gray(30), Gray(30)},
       {2, 3},
       // output rows centred at 1/3, 1 and 5/3 source rows
       {Gray(30), Gray(200), Gray(30), Gray(30), Gray(30), Gray(30)}},
      {"5x1 to 2x1: fifths of a pixel",
       {5, 1},
       {Gray(100), Gray(0), Gray(50), Gray(0), Gray(200)},
       {2, 1},
       // (2 * 100 + 2 * 0 + 1 * 50) / 5 = 50 and (1 * 50 + 2 * 0 + 2 * 200) / 5 = 90
       {Gray(50), Gray(90)}},
      {"the same size changes nothing",
       {2, 2},
       {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9), Rgb(10, 11, 12)},
       {2, 2},
       {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9), Rgb(10, 11, 12)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Scaled(c.source, c.from, c.to), c.expected) << c.name;
  }
}

// Over 400 rounds, both pictures take sides from 1 to 17 and are compared pixel by pixel with
// PlainScaledPixel. Every source pixel is forced opaque, so only the colour channels vary. The
// fixed seed makes any failure repeat.
TEST(AreaScaler, AgreesWithAPlainReadingOfTheRuleOnRandomPictures) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> side(1, 17);
  std::uniform_int_distribution<std::uint32_t> pixel;
  for (int round = 0; round < 400; ++round) {
    const PictureSize from{side(random), side(random)};
    const PictureSize to{side(random), side(random)};
    Pixels source(static_cast<std::size_t>(from.width * from.height));
    for (std::uint32_t& p : source) p = pixel(random) | 0xFF000000u;
    const Pixels out = Scaled(source, from, to);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(to.width * to.height));
    for (std::int64_t y = 0; y < to.height; ++y) {
      for (std::int64_t x = 0; x < to.width; ++x) {
        ASSERT_EQ(out[static_cast<std::size_t>(y * to.width + x)],
                  test::PlainScaledPixel(source, from, to, x, y))
            << from.width << "x" << from.height << " to " << to.width << "x" << to.height << " at "
            << x << "," << y;
      }
    }
  }
}

// The single black pixel weighs 1/65535 of the row, so the average is 255 - 255 / 65535, about
// 254.996, and rounds to exactly 255. Any drift in accumulation over 65535 pixels would change
// this.
TEST(AreaScaler, ExtremeRatiosStayExact) {
  // A whole 65535-pixel row into one pixel, and one pixel into a 65535-pixel row.
  Pixels wide(65535, Gray(255));
  wide[0] = Gray(0);
  EXPECT_EQ(Scaled(wide, {65535, 1}, {1, 1}), Pixels{Gray(255)});
  EXPECT_EQ(Scaled({Gray(3)}, {1, 1}, {65535, 1}), Pixels(65535, Gray(3)));
  // One source row completes every row of a tall enlargement: made once, counted 65535 times.
  AreaScaler tall({1, 1}, {2, 65535});
  const std::uint32_t pixel = Gray(9);
  EXPECT_EQ(tall.AddRow(&pixel), 65535);
  EXPECT_EQ(Pixels(tall.row(), tall.row() + 2), Pixels(2, Gray(9)));
}

}  // namespace
}  // namespace tonquil
