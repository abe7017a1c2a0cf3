/*
 * Converts small pictures through the program and compares its text art byte for byte with known
 * results. Each run saves pictures and a table named grayscale.txt into a fresh Scratch, then
 * converts to standard output or to a file, from a named file or from standard input set through
 * CliSettings. Hand-built BMP, icon and XPM bytes are read against a table with a code for each of
 * the 256 levels, so the exact gray level each pixel variant gives is pinned.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/support/level_codes.h"

namespace tonquil::test {
namespace {

// Six names times three destinations make 18 runs; PHOTO.PNG checks that an upper-case extension
// still selects the format.
TEST(CliConversion, WorkedExampleGivesItsBytesFromEveryLosslessFormatToEveryDestination) {
  const char* const pictureNames[] = {"p.bmp", "p.png", "p.ppm", "p.xpm", "p.ico", "PHOTO.PNG"};
  enum class Destination { kStandardOutput, kNewFile, kLongerOldFile };
  for (const char* pictureName : pictureNames) {
    for (const Destination destination :
         {Destination::kStandardOutput, Destination::kNewFile, Destination::kLongerOldFile}) {
      SCOPED_TRACE(std::string(pictureName) + " to destination " +
                   std::to_string(static_cast<int>(destination)));
      Scratch scratch;
      SavePicture(WorkedExamplePicture(), scratch / pictureName);
      WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
      std::vector<std::string> arguments{pictureName};
      if (destination != Destination::kStandardOutput) {
        arguments.insert(arguments.begin(), {"--output", "art.txt"});
      }
      if (destination == Destination::kLongerOldFile) {
        // A 1000-byte old file checks that the art replaces it entirely rather than overwriting
        // its start and leaving a tail.
        WriteBytes(scratch / "art.txt", std::string(1000, 'x'));
      }

      const CliResult result = RunCli(arguments, scratch);
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.err, "");
      if (destination == Destination::kStandardOutput) {
        EXPECT_EQ(result.out, kWorkedExampleText);
        EXPECT_FALSE(std::filesystem::exists(scratch / "art.txt"));
      } else {
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ReadBytes(scratch / "art.txt"), kWorkedExampleText);
      }
    }
  }
}

// The worked example with each code twice, across and down.
const std::string kWorkedExampleDoubled =
    "####++++    \r\n####++++    \r\n    ++++####\r\n    ++++####\r\n";

// Enlarging repeats pixels and shrinking averages the area each text pixel covers, so uniform
// blocks give the worked example back; standard input needs only the format.
TEST(CliConversion, ScaledPicturesAndStandardInputGiveTheirBytes) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;  // the picture file that becomes standard input, if any
    std::string expected;
    bool toFile = false;
  };
  const Case cases[] = {
      {{"--width", "6", "p.png"}, "", kWorkedExampleDoubled},
      {{"--height=4", "p.bmp"}, "", kWorkedExampleDoubled},
      {{"--width", "6", "--height", "2", "p.ppm"}, "", "####++++    \r\n    ++++####\r\n"},
      {{"--width", "3", "blocks.png"}, "", kWorkedExampleText},
      {{"--height", "2", "--output", "art.txt", "blocks.bmp"}, "", kWorkedExampleText, true},
      {{"--format", "png", "-"}, "p.png", kWorkedExampleText},
      {{"--format", "BMP", "-"}, "p.bmp", kWorkedExampleText},
      {{"--format=ppm", "-"}, "p.ppm", kWorkedExampleText},
      {{"--format", "xpm", "-"}, "p.xpm", kWorkedExampleText},
      {{"--format", "ico", "-"}, "p.ico", kWorkedExampleText},
      {{"--format", "bmp", "--width", "6", "--output", "art.txt", "-"},
       "p.bmp",
       kWorkedExampleDoubled,
       true},
      {{"--format", "png", "--width", "3", "-"}, "blocks.png", kWorkedExampleText},
  };
  // Every pixel of the example becomes a 2 by 2 block, so shrinking back to width 3 averages
  // uniform blocks and yields the original codes.
  const QImage blocks = WorkedExamplePicture().scaled(6, 4);
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    Scratch scratch;
    for (const char* name : {"p.png", "p.bmp", "p.ppm", "p.xpm", "p.ico"}) {
      SavePicture(WorkedExamplePicture(), scratch / name);
    }
    SavePicture(blocks, scratch / "blocks.png");
    SavePicture(blocks, scratch / "blocks.bmp");
    WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
    CliSettings settings = SettingsFor(scratch);
    if (!c.input.empty()) settings.standardInput = scratch / c.input;

    const CliResult result = RunCli(c.arguments, settings);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    if (c.toFile) {
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(ReadBytes(scratch / "art.txt"), c.expected);
    } else {
      EXPECT_EQ(result.out, c.expected);
    }
  }
}

// JPEG and ICO come from Qt's image plugins: they must be found with no display and no
// application object.
TEST(CliConversion, JpegLoadsThroughItsPluginWithoutDisplay) {
  Scratch scratch;
  constexpr int kWidth = 40;
  constexpr int kHeight = 30;
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.setPixel(x, y, qRgb(x * 6, y * 8, 128));
  }
  SavePicture(picture, scratch / "photo.JPEG", "JPEG");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);

  const CliResult result = RunCli({"photo.JPEG"}, scratch);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  // Each row holds two characters per pixel plus "\r\n": 30 rows of 82 bytes, 2460 in all.
  ASSERT_EQ(result.out.size(), std::size_t{kHeight * (2 * kWidth + 2)});
  const std::set<std::string> codes{"##", "++", "..", "  "};
  std::set<std::string> seen;
  for (int y = 0; y < kHeight; ++y) {
    const std::string line = result.out.substr(y * (2 * kWidth + 2), 2 * kWidth + 2);
    EXPECT_TRUE(line.ends_with("\r\n")) << "row " << y;
    for (int x = 0; x < kWidth; ++x) seen.insert(line.substr(2 * x, 2));
  }
  // Both sets are sorted, as std::includes requires; every two-character cell must be one of the
  // table's four codes.
  EXPECT_TRUE(std::includes(codes.begin(), codes.end(), seen.begin(), seen.end()));
  EXPECT_GT(seen.size(), 1u);  // a gradient, not one flat code
}

// Writes the lowest `bytes` bytes of value, least significant first; Little(0x0102, 2) gives
// "\x02\x01".
std::string Little(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// A one-row BMP of 16-bit 5-6-5 pixels under a V5 header, as image editors write it.
std::string Bmp565(const std::vector<std::uint16_t>& pixels) {
  std::string header = Little(124, 4) + Little(static_cast<std::uint32_t>(pixels.size()), 4) +
                       Little(1, 4) + Little(1, 2) + Little(16, 2) + Little(3, 4) +
                       std::string(20, '\0') + Little(0xF800, 4) + Little(0x07E0, 4) +
                       Little(0x001F, 4);
  // The header is padded with zeros to 124 bytes, the length its first field records.
  header.resize(124, '\0');
  std::string row;
  for (const std::uint16_t pixel : pixels) row += Little(pixel, 2);
  // Rows are padded to a multiple of four bytes: three pixels make 6 bytes, padded to 8.
  row.resize((row.size() + 3) / 4 * 4, '\0');
  return "BM" + Little(static_cast<std::uint32_t>(14 + header.size() + row.size()), 4) +
         Little(0, 4) + Little(static_cast<std::uint32_t>(14 + header.size()), 4) + header + row;
}

// An icon of one 24-bit image, two pixels of one row, black, the second hidden by the AND mask.
std::string MaskedIcon() {
  const std::string image = Little(40, 4) + Little(2, 4) + Little(2, 4) + Little(1, 2) +
                            Little(24, 2) + std::string(24, '\0') + std::string(8, '\0') +
                            std::string("\x40\0\0\0", 4);
  // A directory of one entry followed by the image, whose byte count the directory records.
  return Little(0, 2) + Little(1, 2) + Little(1, 2) + std::string("\x02\x01\0\0", 4) +
         Little(1, 2) + Little(24, 2) + Little(static_cast<std::uint32_t>(image.size()), 4) +
         Little(22, 4) + image;
}

// With a code for each of the 256 levels, each pixel's exact level shows in the text art.
TEST(CliConversion, PictureVariantsGiveTheirExactGrayLevels) {
  // Each level's code followed by one CRLF, since every case is a single row.
  const auto art = [](const std::vector<int>& levels) {
    std::string text;
    for (const int level : levels) text += LevelCode(level);
    return text + "\r\n";
  };
  // A pure red pixel is expected at level 85, a third of 255, and the hidden icon pixel and the
  // None XPM pixel at 255.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int> levels;
  } cases[] = {
      {"565.bmp", Bmp565({0xFFFF, 0xF800, 0x0000}), {255, 85, 0}},
      {"masked.ico", MaskedIcon(), {0, 255}},
      {"named.xpm",
       "/* XPM */\nstatic char *x[] = {\n\"3 1 3 1\",\n\"r c red\",\n\"s c Light Sky Blue\",\n"
       "\"n c None\",\n\"rsn\"\n};\n",
       {85, 197, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    WriteBytes(scratch / "grayscale.txt", LevelTableText());
    WriteBytes(scratch / c.name, c.bytes);
    const CliResult result = RunCli({c.name}, scratch);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, art(c.levels));
  }
}

}  // namespace
}  // namespace tonquil::test
