/*
 * Tests ConvertPicture. It turns each pixel into a gray level, the channel sum divided by 3, and
 * writes the two-byte code that level selects as index gray * MaxLevel / 255. Rows end in CR LF,
 * and each pixel is repainted in place as opaque gray. Picture carries a stride that can exceed
 * the width, so padding pixels can be checked. Convert runs one conversion into a scratch file and
 * returns its bytes. TableOf builds the GrayLevels from code strings.
 */
#include "convert/convert_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convert/fatal_errors.h"
#include "platform/io_error.h"
#include "tests/support/test_files.h"

namespace tonquil {
namespace {

using test::ScratchDir;

GrayLevels TableOf(const std::vector<std::string>& codes) {
  GrayLevels levels;
  for (const std::string& code : codes) {
    // Pre-increment puts each code at the index MaxLevel has just reached, so MaxLevel ends as the
    // index of the last code.
    GrayCode& entry = levels.GrayTable[static_cast<std::size_t>(++levels.MaxLevel)];
    entry.bytes = {code[0], code[1]};
    entry.length = 2;
  }
  return levels;
}

std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

struct Picture {
  std::int64_t width, height, stride;
  std::vector<std::uint32_t> pixels;
  PixelView View() { return {pixels.data(), width, height, stride}; }
};

std::string Convert(Picture& picture, const GrayLevels& levels) {
  ScratchDir dir;
  const std::string path = dir.Path("out.txt");
  ConvertPicture(picture.View(), levels, path);
  return test::ReadFile(path);
}

TEST(ConvertPicture, WorkedExample) {
  // Traced: red (255, 0, 0) sums to 255, gray 85, index 85 * 3 / 255 = 1, giving "++". (48, 32,
  // 16) sums to 96, gray 32, index 0, giving "##". 128 gives 384 / 255 = 1. The pixels are then
  // left repainted with those grays.
  Picture picture{3,
                  2,
                  3,
                  {Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(255, 255, 255), Rgb(255, 255, 255),
                   Rgb(128, 128, 128), Rgb(48, 32, 16)}};
  EXPECT_EQ(Convert(picture, TableOf({"##", "++", "..", "  "})), "##++  \r\n  ++##\r\n");
  const std::vector<std::uint32_t> gray = {Rgb(0, 0, 0),       Rgb(85, 85, 85),
                                           Rgb(255, 255, 255), Rgb(255, 255, 255),
                                           Rgb(128, 128, 128), Rgb(32, 32, 32)};
  EXPECT_EQ(picture.pixels, gray);
}

TEST(ConvertPicture, ShapesOfTheOutput) {
  const GrayLevels levels = TableOf({"@@"});
  const struct {
    std::int64_t width, height;
    std::string output;
  } cases[] = {
      {1, 1, "@@\r\n"},
      {3, 0, ""},
      {0, 3, "\r\n\r\n\r\n"},
      {2, 2, "@@@@\r\n@@@@\r\n"},
  };
  for (const auto& c : cases) {
    // One spare pixel keeps the vector non-empty even when the width or height is 0. A zero-width
    // picture still writes one CR LF per row.
    Picture picture{c.width, c.height, c.width,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(c.width * c.height) + 1)};
    EXPECT_EQ(Convert(picture, levels), c.output) << c.width << "x" << c.height;
  }
}

TEST(ConvertPicture, ChoosesTheEntryOfEachGrayLevel) {
  const std::vector<std::string> four = {"00", "11", "22", "33"};
  std::vector<std::string> all;
  // 256 distinct codes, so with MaxLevel 255 gray level i selects all[i].
  for (int i = 0; i < 256; ++i) all.push_back({char('a' + i / 16), char('a' + i % 16)});
  // With four codes the index is gray * 3 / 255: 84 gives 0, 85 gives 1, 169 gives 1, 170 gives 2,
  // and only 255 reaches 3. The truncating division makes the sum 764 give gray 254.
  const struct {
    std::vector<std::string> table;
    std::uint32_t pixel;
    std::string code;
  } cases[] = {
      {{"xx"}, Rgb(255, 255, 255), "xx"},  {four, Rgb(84, 84, 84), "00"},
      {four, Rgb(85, 85, 85), "11"},       {four, Rgb(169, 169, 169), "11"},
      {four, Rgb(170, 170, 170), "22"},    {four, Rgb(254, 254, 254), "22"},
      {four, Rgb(255, 255, 254), "22"},  // sum 764 is still gray 254
      {four, Rgb(255, 255, 255), "33"},    {all, Rgb(0, 0, 0), "aa"},
      {all, Rgb(100, 100, 100), all[100]}, {all, Rgb(255, 255, 255), all[255]},
  };
  for (const auto& c : cases) {
    Picture picture{1, 1, 1, {c.pixel}};
    EXPECT_EQ(Convert(picture, TableOf(c.table)), c.code + "\r\n") << std::hex << c.pixel;
  }
}

// Stride 3 over width 2 leaves one padding pixel per row, and that pixel must keep its value.
// Alpha is ignored and then set opaque: 0x00102030 sums 16 + 32 + 48 = 96, which becomes gray 32.
TEST(ConvertPicture, RepaintsOpaqueAndLeavesRowPaddingAlone) {
  Picture picture{
      2, 2, 3, {0x00102030u, 0x80FFFFFFu, 0x12345678u, 0x00000000u, 0x00030303u, 0x12345678u}};
  Convert(picture, TableOf({"ab"}));
  const std::vector<std::uint32_t> expected = {Rgb(32, 32, 32), Rgb(255, 255, 255), 0x12345678u,
                                               Rgb(0, 0, 0),    Rgb(3, 3, 3),       0x12345678u};
  EXPECT_EQ(picture.pixels, expected);
}

// A plain reading of the rules, a division per pixel, against the fast pass on rows that cross
// the writer's block boundaries at every offset.
TEST(ConvertPicture, MatchesThePlainRulesOnLargeRandomPictures) {
  std::mt19937 random(7);
  std::vector<std::string> codes;
  for (int i = 0; i < 37; ++i) codes.push_back({char(' ' + i), char('~' - i)});
  const GrayLevels levels = TableOf(codes);
  // Widths 1, 33331 and 40000 give rows of 2, 66662 and 80000 code bytes plus CR LF, so row ends
  // fall at varied offsets. A stride of width + 3 also puts padding between rows.
  for (const std::int64_t width : {1, 33331, 40000}) {
    Picture picture{width, 5, width + 3, {}};
    picture.pixels.resize(static_cast<std::size_t>(picture.stride * picture.height));
    for (auto& p : picture.pixels) p = static_cast<std::uint32_t>(random());
    std::string expected;
    std::vector<std::uint32_t> expectedPixels = picture.pixels;
    for (std::int64_t y = 0; y < picture.height; ++y) {
      for (std::int64_t x = 0; x < width; ++x) {
        std::uint32_t& p = expectedPixels[static_cast<std::size_t>(y * picture.stride + x)];
        const int gray = int((p & 255) + ((p >> 8) & 255) + ((p >> 16) & 255)) / 3;
        // With 37 codes MaxLevel is 36, so gray 255 selects the last code.
        expected += codes[static_cast<std::size_t>(gray * levels.MaxLevel / 255)];
        p = Rgb(gray, gray, gray);
      }
      expected += "\r\n";
    }
    EXPECT_EQ(Convert(picture, levels), expected) << width;
    EXPECT_EQ(picture.pixels, expectedPixels) << width;
  }
}

// The 1000-byte file must be truncated, not overwritten from the start, or trailing 'z' bytes
// would remain after the four written bytes.
TEST(ConvertPicture, EmptiesAnExistingFileFirst) {
  ScratchDir dir;
  const std::string path = dir.Path("out.txt");
  test::WriteFile(path, std::string(1000, 'z'));
  Picture picture{1, 1, 1, {Rgb(0, 0, 0)}};
  ConvertPicture(picture.View(), TableOf({"  "}), path);
  EXPECT_EQ(test::ReadFile(path), "  \r\n");
}

TEST(ConvertPicture, AnOutputThatCannotBeOpenedPaintsNothing) {
  ScratchDir dir;
  Picture picture{1, 1, 1, {Rgb(200, 10, 10)}};
  // Two opens that fail: a file in a missing folder and a path that is a directory. The pixel is
  // checked afterwards to show the output is opened before any repainting.
  for (const std::string& name : {dir.Path("no-such-folder/out.txt"), dir.path()}) {
    try {
      ConvertPicture(picture.View(), TableOf({"ab"}), name);
      ADD_FAILURE() << "opened " << name;
    } catch (const OutputOpenError& error) {
      EXPECT_STREQ(error.what(), "Output file open error");
      EXPECT_EQ(error.fileName(), name);
    }
  }
  EXPECT_EQ(picture.pixels[0], Rgb(200, 10, 10));
}

TEST(ConvertPicture, AFailedWriteIsDiskFull) {
  // FullDevice gives a path whose writes always fail for lack of space, or null where there is
  // none.
  const char* full = test::FullDevice();
  if (full == nullptr) GTEST_SKIP() << "no device that is always full";
  // 5000 x 100 pixels make 100 rows of 10002 bytes, so the write fails partway through the pass.
  // Code 101 is "Disk Full".
  Picture picture{5000, 100, 5000, std::vector<std::uint32_t>(500000, Rgb(30, 0, 0))};
  try {
    ConvertPicture(picture.View(), TableOf({"ab"}), full);
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 101);
    EXPECT_EQ(error.fileName(), full);
  }
  // The pass stopped at the first full block: earlier pixels gray, the last ones not yet.
  EXPECT_EQ(picture.pixels.front(), Rgb(10, 10, 10));
  EXPECT_EQ(picture.pixels.back(), Rgb(30, 0, 0));
}

// The cut keeps exactly 255 bytes even when it splits the two bytes that follow the 254 letters,
// keeping only the first of them. Empty text gives an empty name.
TEST(OutputNameFromText, KeepsTheFirst255Bytes) {
  EXPECT_EQ(OutputNameFromText("Output.txt"), "Output.txt");
  EXPECT_EQ(OutputNameFromText(""), "");
  const std::string longName = std::string(254, 'a') + "\xC3\xA9" + "tail";
  EXPECT_EQ(OutputNameFromText(longName), std::string(254, 'a') + "\xC3");
}

}  // namespace
}  // namespace tonquil
