#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/cli/photo_files.h"
#include "tests/support/level_codes.h"

namespace tonquil::test {
namespace {

QImage GrayRow(const std::vector<int>& grays) {
  QImage picture(static_cast<int>(grays.size()), 1, QImage::Format_RGB32);
  for (int x = 0; x < picture.width(); ++x) {
    const int gray = grays[static_cast<std::size_t>(x)];
    picture.setPixel(x, 0, qRgb(gray, gray, gray));
  }
  return picture;
}

// With a code per gray level the text art gives back each pixel's gray after the tone options.
TEST(CliTone, EachOptionMapsGraysExactly) {
  const std::vector<int> grays = {0, 64, 100, 128, 200, 255};
  struct Case {
    std::vector<std::string> options;
    std::vector<int> picture;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{"--invert"}, grays, {255, 191, 155, 127, 55, 0}},
      {{"--brightness", "10"}, grays, {10, 74, 110, 138, 210, 255}},
      {{"--brightness=-100"}, grays, {0, 0, 0, 28, 100, 155}},
      // 127.5 + (gray - 127.5) * 2, halves rounded up.
      {{"--contrast", "2"}, grays, {0, 1, 73, 129, 255, 255}},
      {{"--contrast", "0"}, grays, {128, 128, 128, 128, 128, 128}},
      {{"--contrast", "0.5"}, grays, {64, 96, 114, 128, 164, 191}},
      // 255 (gray / 255)^(1 / 2).
      {{"--gamma", "2"}, grays, {0, 128, 160, 181, 226, 255}},
      {{"--gamma", "0.5"}, grays, {0, 16, 39, 64, 157, 255}},
      // The picture's own range, 50 to 150, stretched to 0 to 255.
      {{"--normalize"}, {50, 100, 150, 75}, {0, 128, 255, 64}},
      {{"--normalize"}, {90, 90}, {90, 90}},
      // Brightness comes before invert, and normalize before everything.
      {{"--invert", "--brightness", "10"}, grays, {245, 181, 145, 117, 45, 0}},
      {{"--brightness", "-50", "--normalize"}, {50, 100, 150}, {0, 78, 205}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& option : c.options) name += option + " ";
    SCOPED_TRACE(name);
    Scratch scratch;
    SavePicture(GrayRow(c.picture), scratch / "p.png");
    WriteBytes(scratch / "grayscale.txt", LevelTableText());
    std::vector<std::string> arguments = c.options;
    arguments.push_back("p.png");
    const CliResult result = RunCli(arguments, scratch);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(LevelsOfArt(result.out), c.expected);
  }
}

// Options that change nothing take the toned pass, which must give the plain pass's bytes, and
// no option at all gives them as before: on a photograph, whole and scaled, JPEG and PNG.
TEST(CliTone, NeutralSettingsGiveThePlainBytes) {
  Scratch scratch;
  const Rgba photo = PhotoLike(97, 61, 7);
  WriteBytes(scratch / "p.jpg", JpegBytes(photo, {}));
  WriteBytes(scratch / "p.png", PngBytes(photo, {}));
  WriteBytes(scratch / "grayscale.txt", "@@\n##\n%%\n**\n++\n==\n--\n::\n..\n  \n");
  const std::vector<std::string> neutral = {"--gamma", "1", "--contrast", "1", "--brightness", "0"};
  for (const char* picture : {"p.jpg", "p.png"}) {
    for (const std::vector<std::string>& size :
         {std::vector<std::string>{}, {"--width", "40"}, {"--height", "150"}}) {
      SCOPED_TRACE(std::string(picture) + (size.empty() ? "" : " " + size[0]));
      std::vector<std::string> plain = size;
      plain.push_back(picture);
      std::vector<std::string> toned = neutral;
      toned.insert(toned.end(), plain.begin(), plain.end());
      const CliResult expected = RunCli(plain, scratch);
      const CliResult got = RunCli(toned, scratch);
      ASSERT_EQ(expected.exitCode, 0) << expected.err;
      EXPECT_EQ(got.exitCode, 0) << got.err;
      EXPECT_FALSE(expected.out.empty());
      EXPECT_EQ(got.out, expected.out);
    }
  }
}

// The carried error crosses strips and calls: a picture streamed in strips (PNG) and one read
// whole (BMP, PPM) give the same dithered bytes, at odd and even sizes.
TEST(CliTone, DitheringDoesNotDependOnHowThePictureArrives) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", "@@\n##\n++\n..\n  \n");
  QImage photo(301, 203, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y) {
    for (int x = 0; x < photo.width(); ++x) {
      photo.setPixel(x, y, qRgb((x * 7 + y) % 256, (x + y * 3) % 256, (x * y) % 256));
    }
  }
  for (const char* name : {"p.png", "p.bmp", "p.ppm"}) SavePicture(photo, scratch / name);
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--dither"},
                                                  {"--dither", "--width", "150"},
                                                  {"--dither", "--height", "407"},
                                                  {"--dither=ordered", "--width", "77"}}) {
    SCOPED_TRACE(options.back());
    std::string first;
    for (const char* name : {"p.png", "p.bmp", "p.ppm"}) {
      std::vector<std::string> arguments = options;
      arguments.push_back(name);
      const CliResult result = RunCli(arguments, scratch);
      ASSERT_EQ(result.exitCode, 0) << result.err;
      if (first.empty()) first = result.out;
      EXPECT_EQ(result.out, first) << name;
    }
  }
}

// A 10-level table whose codes are the digits, each level standing for gray level * 255 / 9.
constexpr char kDigitTable[] = "00\n11\n22\n33\n44\n55\n66\n77\n88\n99\n";

std::vector<std::vector<double>> DigitArt(const std::string& art) {
  std::vector<std::vector<double>> rows(1);
  for (std::size_t i = 0; i + 1 < art.size(); i += 2) {
    if (art[i] == '\r') {
      rows.emplace_back();
      continue;
    }
    rows.back().push_back((art[i] - '0') * 255.0 / 9);
  }
  rows.pop_back();
  return rows;
}

// Dithering keeps the mean gray of a flat field, which the plain pass rounds down to a level,
// and smooths a gradient's steps: averaged over small windows it follows the gradient closely.
TEST(CliTone, DitheringKeepsTheMeanGrayAndRemovesTheSteps) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", kDigitTable);
  QImage flat(64, 64, QImage::Format_RGB32);
  flat.fill(qRgb(120, 120, 120));
  SavePicture(flat, scratch / "flat.png");
  QImage gradient(256, 32, QImage::Format_RGB32);
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 32; ++y) gradient.setPixel(x, y, qRgb(x, x, x));
  }
  SavePicture(gradient, scratch / "gradient.png");

  struct Case {
    std::vector<std::string> options;
    double flatError;      // most the flat field's mean may be off
    double gradientError;  // most a 16 x 32 window's mean may be off its gradient's
  };
  const Case cases[] = {
      {{}, 8, 30},
      {{"--dither"}, 0.5, 2},
      {{"--dither=ordered"}, 0.5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "plain" : c.options[0]);
    std::vector<std::string> arguments = c.options;
    arguments.push_back("flat.png");
    const CliResult flatArt = RunCli(arguments, scratch);
    ASSERT_EQ(flatArt.exitCode, 0) << flatArt.err;
    double sum = 0;
    for (const auto& row : DigitArt(flatArt.out)) {
      for (double level : row) sum += level;
    }
    const double flatMean = sum / (64 * 64);
    EXPECT_LE(std::abs(flatMean - 120), c.flatError) << flatMean;
    if (c.options.empty()) {
      EXPECT_NEAR(flatMean, 4 * 255.0 / 9, 1e-9);  // every pixel on level 4
    }

    arguments.back() = "gradient.png";
    const CliResult gradientArt = RunCli(arguments, scratch);
    ASSERT_EQ(gradientArt.exitCode, 0) << gradientArt.err;
    const auto rows = DigitArt(gradientArt.out);
    ASSERT_EQ(rows.size(), 32u);
    double worst = 0;
    for (int window = 0; window < 256; window += 16) {
      double windowSum = 0;
      for (const auto& row : rows) {
        for (int x = window; x < window + 16; ++x) windowSum += row[static_cast<std::size_t>(x)];
      }
      worst = std::max(worst, std::abs(windowSum / (16 * 32) - (window + 7.5)));
    }
    EXPECT_LE(worst, c.gradientError);
    if (c.options.empty()) {
      EXPECT_GT(worst, 10);  // the steps are there without it
    }
  }
}

}  // namespace
}  // namespace tonquil::test
