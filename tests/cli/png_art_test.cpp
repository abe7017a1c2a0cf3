#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

using namespace std::string_literals;

constexpr char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu/";

// A font of Debian's fonts-dejavu-core by its file, as each build names it: tonquil-cli.exe under
// wine reads it on wine's drive for the root folder.
std::string FontFile(const std::string& file, CliBuild build = DefaultCliBuild()) {
  const std::string path = kDejaVuFolder + file;
  return build == CliBuild::kWindows ? "Z:" + path : path;
}

const std::string kMono = "DejaVuSansMono.ttf";

struct Level {
  std::string code;
  double inkPercent = 0;
};

// The codes of a table that `table make` wrote, darkest first, with the ink it measured.
std::vector<Level> LevelsOf(const std::string& table) {
  std::vector<Level> levels;
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t ink = line.find(" ink ");
    if (line.size() < 2 || ink == std::string::npos) continue;
    levels.push_back({line.substr(0, 2), std::strtod(line.c_str() + ink + 5, nullptr)});
  }
  return levels;
}

// A table of `levels` levels measured by `table make` in DejaVu Sans Mono at `size` pixels.
std::vector<Level> MakeTable(const Scratch& scratch, int levels, int size) {
  const CliResult made =
      RunCli({"table", "make", "--font", FontFile(kMono), "--font-size", std::to_string(size),
              "--levels", std::to_string(levels), "--output", "t.txt"},
             scratch);
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return LevelsOf(ReadBytes(scratch / "t.txt"));
}

// One pixel per level, darkest first: each picks its own level's code.
QImage OnePixelPerLevel(int levels) {
  QImage picture(levels, 1, QImage::Format_RGB32);
  const int maxLevel = levels - 1;
  for (int i = 0; i < levels; ++i) {
    const int gray = maxLevel == 0 ? 0 : (i * 255 + maxLevel - 1) / maxLevel;
    picture.setPixel(i, 0, qRgb(gray, gray, gray));
  }
  return picture;
}

// The mean darkness of a rectangle of the image, 0 (white) to 100 (black).
double DarknessPercent(const QImage& image, int left, int top, int width, int height) {
  double sum = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) sum += 255 - qGray(image.pixel(x, y));
  }
  return 100.0 * sum / (255.0 * width * height);
}

// Each code drawn inks its cell as table make measured it, at each size: the PNG is the grid of
// cells and nothing else.
TEST(CliPngArt, EachCellHasTheInkTableMakeMeasured) {
  for (const int size : {16, 11, 40}) {
    SCOPED_TRACE("size " + std::to_string(size));
    Scratch scratch;
    const std::vector<Level> levels = MakeTable(scratch, 16, size);
    ASSERT_EQ(levels.size(), 16u);
    SavePicture(OnePixelPerLevel(16), scratch / "levels.png");
    std::vector<std::string> arguments{
        "--table",  "t.txt",         "--to",        "png",
        "--font",   FontFile(kMono), "--font-size", std::to_string(size),
        "--output", "art.png",       "levels.png"};
    const CliResult result = RunCli(arguments, scratch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const QImage art((scratch / "art.png").c_str());
    ASSERT_FALSE(art.isNull());
    // Two characters a code, each as wide as the font's advance.
    ASSERT_EQ(art.width() % (2 * 16), 0);
    const int cellWidth = art.width() / 16;
    // A line is about 1.17 ems in this font.
    EXPECT_NEAR(art.height(), 1.17 * size, 1.5);
    for (int i = 0; i < 16; ++i) {
      EXPECT_NEAR(DarknessPercent(art, i * cellWidth, 0, cellWidth, art.height()),
                  levels[static_cast<std::size_t>(i)].inkPercent, 0.5)
          << "code \"" << levels[static_cast<std::size_t>(i)].code << "\"";
    }
  }
}

// With --color every code is drawn in its pixel's colour over white, with red, green and blue in
// their places; the code is the one the gray picks, as without it.
TEST(CliPngArt, ColourDrawsEachCodeInItsPixelsColour) {
  Scratch scratch;
  WriteBytes(scratch / "t.txt", "@@\n..\n");
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(200, 0, 0));  // gray 66: "@@"
  picture.setPixel(1, 0, qRgb(0, 0, 250));  // gray 83: "@@"
  SavePicture(picture, scratch / "p.png");
  const std::vector<std::string> common{"--table", "t.txt",         "--to", "png",
                                        "--font",  FontFile(kMono), "p.png"};
  std::vector<std::string> plain = common;
  plain.insert(plain.end(), {"--output", "plain.png"});
  std::vector<std::string> coloured = common;
  coloured.insert(coloured.end(), {"--color", "--output", "colour.png"});
  ASSERT_EQ(RunCli(plain, scratch).exitCode, 0);
  ASSERT_EQ(RunCli(coloured, scratch).exitCode, 0);
  const QImage black((scratch / "plain.png").c_str());
  const QImage colour((scratch / "colour.png").c_str());
  ASSERT_EQ(black.size(), colour.size());
  const int cellWidth = black.width() / 2;
  int inked = 0;
  for (int y = 0; y < black.height(); ++y) {
    for (int x = 0; x < black.width(); ++x) {
      const QRgb b = black.pixel(x, y);
      const QRgb c = colour.pixel(x, y);
      ASSERT_EQ(qRed(b), qGreen(b));
      const int coverage = 255 - qRed(b);
      inked += coverage > 0;
      // The same coverage, blended from white to the pixel's colour.
      const bool red = x < cellWidth;
      const auto blend = [&](int channel) {
        return 255 - ((255 - channel) * coverage + 127) / 255;
      };
      ASSERT_EQ(qRed(c), blend(red ? 200 : 0)) << x << "," << y;
      ASSERT_EQ(qGreen(c), blend(0)) << x << "," << y;
      ASSERT_EQ(qBlue(c), blend(red ? 0 : 250)) << x << "," << y;
    }
  }
  EXPECT_GT(inked, black.width() * black.height() / 4);
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double meanA = 0, meanB = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    meanA += a[i];
    meanB += b[i];
  }
  meanA /= static_cast<double>(a.size());
  meanB /= static_cast<double>(b.size());
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - meanA) * (b[i] - meanB);
    aa += (a[i] - meanA) * (a[i] - meanA);
    bb += (b[i] - meanB) * (b[i] - meanB);
  }
  return ab / std::sqrt(aa * bb);
}

// The gray of each pixel, (r + g + b) / 3, of the image's cells of `cellWidth` by `cellHeight`:
// each cell's mean.
std::vector<double> CellGrays(const QImage& image, int cellWidth, int cellHeight) {
  std::vector<double> grays;
  for (int top = 0; top + cellHeight <= image.height(); top += cellHeight) {
    for (int left = 0; left + cellWidth <= image.width(); left += cellWidth) {
      double sum = 0;
      for (int y = top; y < top + cellHeight; ++y) {
        for (int x = left; x < left + cellWidth; ++x) {
          const QRgb p = image.pixel(x, y);
          sum += (qRed(p) + qGreen(p) + qBlue(p)) / 3.0;
        }
      }
      grays.push_back(sum / (cellWidth * cellHeight));
    }
  }
  return grays;
}

// The benchmark's photograph, 100 pixels wide, drawn at 100 columns with a measured 10-level
// table and scaled back to its size (each cell's mean), follows the photograph. Its grays span
// part of the range only, which ten levels cut coarsely: --normalize spreads them over all ten.
TEST(CliPngArt, ADrawnPhotographFollowsThePhotograph) {
  Scratch scratch;
  ASSERT_EQ(
      std::system(("'" TONQUIL_BENCH_PICTURE "' 100 67 '" + (scratch / "photo.png").string() + "'")
                      .c_str()),
      0);
  MakeTable(scratch, 10, 16);
  const QImage photo((scratch / "photo.png").c_str());
  for (const char* dither : {"--dither=ordered", "--dither=floyd-steinberg", "--invert"}) {
    SCOPED_TRACE(dither);
    const CliResult result =
        RunCli({"--table", "t.txt", "--to", "png", "--font", FontFile(kMono), "--width", "100",
                "--normalize", dither, "--output", "art.png", "photo.png"},
               scratch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage art((scratch / "art.png").c_str());
    ASSERT_EQ(art.width() % 100, 0);
    ASSERT_EQ(art.height() % 67, 0);
    const double correlation =
        Correlation(CellGrays(photo, 1, 1), CellGrays(art, art.width() / 100, art.height() / 67));
    // Inverted, the art is the photograph's negative.
    if (std::string(dither) == "--invert") {
      EXPECT_LE(correlation, -0.95);
    } else {
      EXPECT_GE(correlation, 0.95);
    }
  }
}

// The codes drawn are those the text has, whatever tone, dithering and scaling chose: each cell
// of the PNG is the drawing of the code at its place in the text.
TEST(CliPngArt, DrawsTheCodesOfTheText) {
  Scratch scratch;
  const std::vector<Level> levels = MakeTable(scratch, 8, 12);
  ASSERT_EQ(levels.size(), 8u);
  // Each code's own drawing, from a PNG of one pixel per level.
  SavePicture(OnePixelPerLevel(8), scratch / "levels.png");
  const std::vector<std::string> drawn{"--table", "t.txt",         "--to",        "png",
                                       "--font",  FontFile(kMono), "--font-size", "12"};
  std::vector<std::string> reference = drawn;
  reference.insert(reference.end(), {"--output", "levels-art.png", "levels.png"});
  ASSERT_EQ(RunCli(reference, scratch).exitCode, 0);
  const QImage cells((scratch / "levels-art.png").c_str());
  const int cellWidth = cells.width() / 8;
  const int cellHeight = cells.height();

  SavePicture(NoisePicture(61, 23), scratch / "noise.png");
  const std::vector<std::vector<std::string>> settings{
      {},
      {"--width", "40"},
      {"--width", "90", "--height", "30"},
      {"--dither", "--gamma", "1.5"},
      {"--dither", "ordered", "--width", "33", "--invert"},
      {"--contrast", "2", "--brightness", "-30", "--height", "11"},
  };
  for (const std::vector<std::string>& setting : settings) {
    std::string shown;
    for (const std::string& s : setting) shown += s + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> text{"--table", "t.txt", "--line-end", "lf", "--output", "art.txt"};
    text.insert(text.end(), setting.begin(), setting.end());
    text.push_back("noise.png");
    ASSERT_EQ(RunCli(text, scratch).exitCode, 0);
    std::vector<std::string> png = drawn;
    png.insert(png.end(), setting.begin(), setting.end());
    png.insert(png.end(), {"--output", "art.png", "noise.png"});
    const CliResult result = RunCli(png, scratch);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QImage art((scratch / "art.png").c_str());
    std::istringstream lines(ReadBytes(scratch / "art.txt"));
    int row = 0;
    for (std::string line; std::getline(lines, line); ++row) {
      ASSERT_EQ(art.width(), static_cast<int>(line.size() / 2) * cellWidth);
      for (std::size_t i = 0; 2 * i < line.size(); ++i) {
        std::size_t level = 0;
        while (level < levels.size() && levels[level].code != line.substr(2 * i, 2)) ++level;
        ASSERT_LT(level, levels.size());
        const QImage want =
            cells.copy(static_cast<int>(level) * cellWidth, 0, cellWidth, cellHeight);
        const QImage got =
            art.copy(static_cast<int>(i) * cellWidth, row * cellHeight, cellWidth, cellHeight);
        ASSERT_EQ(got, want) << "row " << row << ", code " << i;
      }
    }
    EXPECT_EQ(art.height(), row * cellHeight);
  }
}

// A PNG goes to one file, to a file of --output-dir named for its picture (NAME.png), or to
// standard output, the same bytes each way.
TEST(CliPngArt, GoesToAFileAFolderOrStandardOutput) {
  Scratch scratch;
  WriteBytes(scratch / "t.txt", "##\n++\n..\n  \n");
  SavePicture(WorkedExamplePicture(), scratch / "a.png");
  SavePicture(NoisePicture(5, 4), scratch / "b.bmp");
  const std::vector<std::string> drawn{"--table", "t.txt",  "--to",
                                       "png",     "--font", FontFile(kMono)};
  std::vector<std::string> file = drawn;
  file.insert(file.end(), {"--output", "one.png", "a.png"});
  ASSERT_EQ(RunCli(file, scratch).exitCode, 0);
  const std::string bytes = ReadBytes(scratch / "one.png");
  ASSERT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n"s);
  std::vector<std::string> out = drawn;
  out.push_back("a.png");
  const CliResult toStandardOutput = RunCli(out, scratch);
  ASSERT_EQ(toStandardOutput.exitCode, 0) << toStandardOutput.err;
  EXPECT_EQ(toStandardOutput.out, bytes);
  std::filesystem::create_directory(scratch / "d");
  std::vector<std::string> folder = drawn;
  folder.insert(folder.end(), {"--output-dir", "d", "a.png", "b.bmp"});
  const CliResult batch = RunCli(folder, scratch);
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  EXPECT_EQ(ReadBytes(scratch / "d/a.png"), bytes);
  EXPECT_FALSE(QImage((scratch / "d/b.png").c_str()).isNull());
  EXPECT_FALSE(std::filesystem::exists(scratch / "d/a.txt"));
  // A web page likewise, under its own extension.
  const CliResult pages =
      RunCli({"--table", "t.txt", "--to", "html", "--output-dir", "d", "a.png"}, scratch);
  ASSERT_EQ(pages.exitCode, 0) << pages.err;
  EXPECT_TRUE(ReadBytes(scratch / "d/a.html").starts_with("<!DOCTYPE html>"));
}

// A PNG far larger than the program may hold is written a line of cells at a time: 500 x 400
// codes in colour at 16 px make about 76 million pixels, over 200 MiB if held whole.
TEST(CliPngArt, ALargePngIsWrittenInBoundedMemory) {
  // Above what the program takes to start: the font, libpng and one line of cells.
  constexpr long kMaxExtraKiB = 32 * 1024;
  Scratch scratch;
  WriteBytes(scratch / "t.txt", "##\n++\n..\n  \n");
  SavePicture(NoisePicture(5, 4), scratch / "p.png");
  const CliResult start = RunCli({"--version"}, scratch);
  ASSERT_EQ(start.exitCode, 0);
  ASSERT_NE(start.out, "") << "the program did not run";
  const CliResult drawn =
      RunCli({"--table", "t.txt", "--to", "png", "--color", "--font", FontFile(kMono), "--width",
              "500", "--height", "400", "--output", "big.png", "p.png"},
             scratch);
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  // The size from the header alone: the test holds no more of it than the program may.
  const std::string header = ReadBytes(scratch / "big.png").substr(0, 24);
  ASSERT_EQ(header.substr(12, 4), "IHDR");
  const auto bigEndian = [&](std::size_t at) {
    std::int64_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) value = value * 256 + (header[i] & 0xFF);
    return value;
  };
  const std::int64_t pixels = bigEndian(16) * bigEndian(20);
  ASSERT_GT(pixels * 3 / 1024, 6 * kMaxExtraKiB) << "too small a PNG to show anything";
  // A child's peak counts the pages it shared with this process before it started the
  // program: the same floor for both runs, so the difference still bounds the drawing.
  EXPECT_LT(drawn.peakKiB - start.peakKiB, kMaxExtraKiB);
}

// What cannot be drawn is refused in one line before anything is written.
TEST(CliPngArt, RefusesWhatCannotBeDrawn) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string table;
    int exitCode;
    std::string error;
  };
  const std::vector<std::string> output{"--output", "art.png", "p.png"};
  const auto with = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--table", "t.txt", "--to", "png"});
    arguments.insert(arguments.end(), output.begin(), output.end());
    return arguments;
  };
  const std::string mono = FontFile(kMono);
  const std::string sans = FontFile("DejaVuSans.ttf");
  const Case cases[] = {
      {"proportional font", with({"--font", sans}), "##\n  \n", 1,
       "tonquil-cli: " + sans + ": not a monospace font\n"},
      {"missing font", with({"--font", "/no/such/font.ttf"}), "##\n  \n", 1,
       "tonquil-cli: /no/such/font.ttf: font not found\n"},
      {"no glyph", with({"--font", mono}), "##\n\xC3\xA9\n", 1,
       "tonquil-cli: " + mono +
           ": the font has no glyph for byte 0xC3, which a code of the table holds\n"},
      {"size 0", with({"--font", mono, "--font-size", "0"}), "##\n  \n", 2,
       "tonquil-cli: option '--font-size' needs a whole number of pixels from 1 to 256, not "
       "'0'\nTry 'tonquil-cli --help'.\n"},
      {"no font", with({}), "##\n  \n", 2,
       "tonquil-cli: --to png needs --font FONT, the monospace font it draws in\n"
       "Try 'tonquil-cli --help'.\n"},
      {"too large", with({"--font", mono, "--width", "65535", "--height", "400"}), "##\n  \n", 2,
       "tonquil-cli: p.png: the PNG would be 1310700 x 7600 pixels; a picture may have at most "
       "268435456\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    WriteBytes(scratch / "t.txt", c.table);
    SavePicture(WorkedExamplePicture(), scratch / "p.png");
    const auto before = scratch.Snapshot();
    const CliResult result = RunCli(c.arguments, scratch);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(scratch.Snapshot(), before);
  }
}

#ifdef TONQUIL_CLI_UNDER_WINE
// tonquil-cli.exe draws the same PNG, byte for byte, as tonquil-cli: the same FreeType, libpng
// and zlib.
TEST(CliPngArt, WindowsDrawsTheSameBytes) {
  Scratch scratch;
  WriteBytes(scratch / "t.txt", "@@\nWM\n#%\nx=\n+;\n-:\n. \n  \n");
  SavePicture(NoisePicture(37, 19), scratch / "p.png");
  const std::vector<std::vector<std::string>> settings{
      {}, {"--color"}, {"--dither", "--font-size", "23"}, {"--width", "50", "--color"}};
  for (const std::vector<std::string>& setting : settings) {
    std::string outputs[2];
    for (const CliBuild build : {CliBuild::kLinux, CliBuild::kWindows}) {
      CliSettings run = SettingsFor(scratch);
      run.build = build;
      std::vector<std::string> arguments{"--table",  "t.txt",   "--to",
                                         "png",      "--font",  FontFile(kMono, build),
                                         "--output", "art.png", "p.png"};
      arguments.insert(arguments.end(), setting.begin(), setting.end());
      const CliResult result = RunCli(arguments, run);
      ASSERT_EQ(result.exitCode, 0) << result.err;
      outputs[build == CliBuild::kWindows] = ReadBytes(scratch / "art.png");
      std::filesystem::remove(scratch / "art.png");
    }
    // It ran: a PNG came out.
    ASSERT_EQ(outputs[1].substr(0, 4), "\x89PNG");
    EXPECT_TRUE(outputs[0] == outputs[1]) << "settings " << setting.size();
  }
}
#endif

}  // namespace
}  // namespace tonquil::test
