// The Linux tonquil-cli and tonquil-cli.exe under wine over the same pictures: lossless formats
// give the same bytes, JPEG (each system's own decoder) stays within a few gray levels, and a
// damaged file gives each of them a sound result.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli_harness.h"
#include "level_codes.h"
#include "picture_fixtures.h"
#include "sample_pictures.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

bool IsJpeg(const std::string& fileName) { return fileName.ends_with(".jpg"); }

// Smooth colours over the whole range, as photographs have.
QImage Plasma(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto wave = [](double v) { return static_cast<int>(127.5 + 127.5 * std::sin(v)); };
      image.setPixel(x, y, qRgb(wave(x * 0.11), wave(y * 0.07 + x * 0.03), wave((x + y) * 0.05)));
    }
  }
  return image;
}

struct Picture {
  std::string fileName;
  QByteArray bytes;
  // How many gray levels apart the two may be: 0 asks for the same bytes; -1 only reports.
  int bound = 0;
};

// The samples of the damaged-picture sweep and the variants whose conversion to 32 bits each
// decoder does its own way: 16-bit samples, gray, palettes with alpha, run-length BMP.
std::vector<Picture> Pictures() {
  std::vector<Picture> pictures;
  // Colours that change at every pixel meet each decoder's own chroma upsampling in full.
  for (const testing::Sample& sample : testing::Samples()) {
    pictures.push_back({sample.fileName, sample.bytes, IsJpeg(sample.fileName) ? -1 : 0});
  }
  const QImage varied = testing::Varied(7, 6);
  pictures.push_back(
      {"rgba64.png", testing::Encoded(varied.convertToFormat(QImage::Format_RGBA64), "png")});
  pictures.push_back(
      {"gray16.png", testing::Encoded(varied.convertToFormat(QImage::Format_Grayscale16), "png")});
  pictures.push_back(
      {"gray8.png", testing::Encoded(varied.convertToFormat(QImage::Format_Grayscale8), "png")});
  pictures.push_back(
      {"palette.png", testing::Encoded(varied.convertToFormat(QImage::Format_Indexed8), "png")});
  pictures.push_back(
      {"mono.bmp", testing::Encoded(varied.convertToFormat(QImage::Format_Mono), "bmp")});
  pictures.push_back(
      {"gray.bmp", testing::Encoded(varied.convertToFormat(QImage::Format_Grayscale8), "bmp")});
  pictures.push_back(
      {"icon.png.ico", testing::IconFile(1, {testing::PngIconImage(testing::Varied(20, 20))})});
  pictures.push_back({"palette.cur", testing::IconFile(2, {testing::PaletteBmpIconImage(
                                                              9, 7, qRgb(200, 30, 60))})});
  pictures.push_back(
      {"png.cur", testing::IconFile(2, {testing::PngIconImage(testing::Varied(10, 9))})});
  // Pixels that a run-length BMP skips have no colour of their own: each decoder gives its own.
  QFile delta(QString(TONQUIL_TEST_DATA_DIR) + "/bmp-rle8-delta.bmp");
  EXPECT_TRUE(delta.open(QIODevice::ReadOnly));
  pictures.push_back({"bmp-rle8-delta.bmp", delta.readAll(), -1});
  pictures.push_back({"plasma.jpg", testing::Encoded(Plasma(161, 97), "jpeg", 75), 8});
  pictures.push_back({"plasma-q95.jpg", testing::Encoded(Plasma(161, 97), "jpeg", 95), 8});
  return pictures;
}

struct Results {
  CliResult linux;
  CliResult windows;
};

Results ConvertOnBoth(const Scratch& scratch, const std::vector<std::string>& arguments,
                      const std::optional<fs::path>& input = std::nullopt) {
  CliSettings settings = SettingsFor(scratch);
  settings.standardInput = input;
  settings.build = CliBuild::kLinux;
  Results results{RunCli(arguments, settings), {}};
  settings.build = CliBuild::kWindows;
  results.windows = RunCli(arguments, settings);
  return results;
}

Results ConvertOnBoth(const Scratch& scratch, const std::string& fileName) {
  return ConvertOnBoth(scratch, {"--table", "levels.txt", fileName});
}

TEST(SystemsAgree, LosslessPicturesGiveTheSameBytesAndPhotographicJpegStaysWithinEightLevels) {
  Scratch scratch;
  WriteBytes(scratch / "levels.txt", LevelTableText());
  for (const Picture& picture : Pictures()) {
    SCOPED_TRACE(picture.fileName);
    WriteBytes(scratch / picture.fileName, picture.bytes.toStdString());
    const Results results = ConvertOnBoth(scratch, picture.fileName);
    ASSERT_EQ(results.linux.exitCode, 0) << results.linux.err;
    ASSERT_EQ(results.windows.exitCode, 0) << results.windows.err;
    if (picture.bound == 0) {
      EXPECT_EQ(results.windows.out, results.linux.out);
      continue;
    }
    const std::vector<int> linux = LevelsOfArt(results.linux.out);
    const std::vector<int> windows = LevelsOfArt(results.windows.out);
    ASSERT_EQ(windows.size(), linux.size());
    int largest = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < linux.size(); ++i) {
      const int difference = std::abs(linux[i] - windows[i]);
      largest = std::max(largest, difference);
      differing += difference != 0 ? 1 : 0;
    }
    if (picture.bound > 0) {
      EXPECT_LE(largest, picture.bound);
    }
    std::cout << picture.fileName << ": " << linux.size() << " pixels, largest difference "
              << largest << " levels, " << differing << " pixels differ ("
              << 100.0 * static_cast<double>(differing) / static_cast<double>(linux.size())
              << " %)\n";
  }
}

// Scaling is shared code: after the same decoding both systems give the same bytes, whether the
// picture comes from a file or from standard input.
TEST(SystemsAgree, ScaledLosslessPicturesGiveTheSameBytes) {
  Scratch scratch;
  WriteBytes(scratch / "levels.txt", LevelTableText());
  for (const Picture& picture : Pictures()) {
    if (picture.bound != 0) continue;
    WriteBytes(scratch / picture.fileName, picture.bytes.toStdString());
    const std::string extension = picture.fileName.substr(picture.fileName.rfind('.') + 1);
    struct Run {
      std::vector<std::string> arguments;
      bool fromInput;
    };
    const Run runs[] = {
        {{"--width", "37", picture.fileName}, false},
        {{"--height", "150", picture.fileName}, false},
        {{"--width", "9", "--height", "61", "--format", extension, "-"}, true},
    };
    for (const Run& run : runs) {
      std::vector<std::string> arguments{"--table", "levels.txt"};
      arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
      SCOPED_TRACE(picture.fileName + " " + arguments[3]);
      const Results results = ConvertOnBoth(
          scratch, arguments,
          run.fromInput ? std::optional<fs::path>(scratch / picture.fileName) : std::nullopt);
      ASSERT_EQ(results.linux.exitCode, 0) << results.linux.err;
      ASSERT_EQ(results.windows.exitCode, 0) << results.windows.err;
      EXPECT_EQ(results.windows.out, results.linux.out);
    }
  }
}

// A result is sound when it is text art of the picture's rows or the one refusal line.
std::string Judge(const CliResult& result, const std::string& fileName) {
  // Standard error is judged by the failure table; here only the outcome counts.
  if (result.exitCode == 0 && !result.out.empty() && result.out.ends_with("\r\n")) {
    return "loaded";
  }
  if (result.exitCode == 1 && result.out.empty() &&
      result.err.ends_with("tonquil-cli: " + fileName + ": Unsupported image format\n")) {
    return "refused";
  }
  return "unsound (exit " + std::to_string(result.exitCode) + ", signal " +
         std::to_string(result.signal) + "): " + result.err;
}

// Every sample cut at eight lengths and with eight of its bytes inverted.
TEST(SystemsAgree, DamagedPicturesGiveBothSystemsASoundResult) {
  Scratch scratch;
  WriteBytes(scratch / "levels.txt", LevelTableText());
  int files = 0;
  int disagreements = 0;
  for (const testing::Sample& sample : testing::Samples()) {
    const QByteArray& bytes = sample.bytes;
    std::vector<std::pair<std::string, QByteArray>> damaged;
    for (int k = 0; k < 8; ++k) {
      const qsizetype length = bytes.size() * k / 8;
      damaged.emplace_back("cut to " + std::to_string(length), bytes.left(length));
    }
    for (int k = 0; k < 8; ++k) {
      const qsizetype at = bytes.size() * k / 8 + k;
      if (at >= bytes.size()) continue;
      QByteArray changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ 0xFF);
      damaged.emplace_back("byte " + std::to_string(at) + " inverted", changed);
    }
    for (const auto& [what, content] : damaged) {
      SCOPED_TRACE(std::string(sample.fileName) + " " + what);
      const std::string fileName = std::to_string(files++) + "-" + sample.fileName;
      WriteBytes(scratch / fileName, content.toStdString());
      const Results results = ConvertOnBoth(scratch, fileName);
      const std::string linux = Judge(results.linux, fileName);
      const std::string windows = Judge(results.windows, fileName);
      EXPECT_TRUE(linux == "loaded" || linux == "refused") << "Linux: " << linux;
      EXPECT_TRUE(windows == "loaded" || windows == "refused") << "Windows: " << windows;
      const bool sameArt = results.linux.out == results.windows.out;
      if (linux != windows || (linux == "loaded" && !sameArt && !IsJpeg(sample.fileName))) {
        ++disagreements;
        std::cout << sample.fileName << ", " << what << ": Linux " << linux << ", Windows "
                  << windows << (linux == windows ? " (different text art)" : "") << "\n";
      }
      fs::remove(scratch / fileName);
    }
  }
  std::cout << files << " damaged files, " << disagreements << " where the systems differ\n";
}

}  // namespace
}  // namespace tonquil::test
