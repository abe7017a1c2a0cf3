// The Linux tonquil-cli and tonquil-cli.exe under wine give the same result for the same input:
// the same exit code, the same text art and the same message, over every picture of the public
// suites, the samples made here and a sweep of damaged samples.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QPainter>
#include <cmath>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/cli/picture_suites.h"
#include "tests/picture/picture_fixtures.h"
#include "tests/picture/sample_pictures.h"
#include "tests/support/level_codes.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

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
};

// The samples of the damaged-picture sweep and the variants whose conversion to 32 bits a
// decoder could do its own way: 16-bit samples, gray, palettes with alpha, run-length BMP, JPEG.
std::vector<Picture> Pictures() {
  std::vector<Picture> pictures;
  for (const testing::Sample& sample : testing::Samples()) {
    pictures.push_back({sample.fileName, sample.bytes});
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
  QFile delta(QString(TONQUIL_TEST_DATA_DIR) + "/bmp-rle8-delta.bmp");
  EXPECT_TRUE(delta.open(QIODevice::ReadOnly));
  pictures.push_back({"bmp-rle8-delta.bmp", delta.readAll()});
  pictures.push_back({"plasma.jpg", testing::Encoded(Plasma(161, 97), "jpeg", 75)});
  pictures.push_back({"plasma-q95.jpg", testing::Encoded(Plasma(161, 97), "jpeg", 95)});
  return pictures;
}

// One conversion to run on both systems: `label` names it in reports.
struct Conversion {
  std::string label;
  fs::path folder;  // the working folder
  std::vector<std::string> arguments;
  std::optional<fs::path> standardInput;
  std::map<std::string, std::string> environment = {};  // set for both programs
};

struct Results {
  CliResult linux;
  CliResult windows;
};

// Each wine start costs most of a run, so several tonquil-cli.exe run at once.
constexpr std::size_t kWineAtOnce = 4;

std::vector<Results> RunOnBoth(const Scratch& scratch, const std::vector<Conversion>& runs) {
  std::vector<Results> results(runs.size());
  const auto settingsFor = [&](const Conversion& run, CliBuild build, std::size_t slot) {
    CliSettings settings = SettingsFor(scratch);
    settings.workingDirectory = run.folder;
    settings.standardInput = run.standardInput;
    for (const auto& [name, value] : run.environment) settings.environment[name] = value;
    settings.build = build;
    settings.captureDirectory = scratch.capture() / ("slot" + std::to_string(slot));
    fs::create_directories(settings.captureDirectory);
    return settings;
  };
  struct Started {
    std::size_t index;
    CliSettings settings;
    pid_t child;
  };
  std::deque<Started> running;
  const auto finishOldest = [&] {
    Started started = running.front();
    running.pop_front();
    CliResult result = WaitForCli(started.child, started.settings);
    // tonquil-cli never fails without saying why on standard error; exit 1 without a word there
    // is wine failing now and then to start the program (its own messages silenced, though once
    // it left 129 bytes on standard output). Once more.
    if (result.exitCode == 1 && result.err.empty()) {
      result = RunCli(runs[started.index].arguments, started.settings);
    }
    results[started.index].windows = result;
  };
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (running.size() == kWineAtOnce) finishOldest();
    // The slot of the run just finished, or a new one: never one still in use.
    std::size_t slot = i % (kWineAtOnce + 1);
    const CliSettings settings = settingsFor(runs[i], CliBuild::kWindows, slot);
    running.push_back({i, settings, StartCli(runs[i].arguments, settings)});
    results[i].linux =
        RunCli(runs[i].arguments, settingsFor(runs[i], CliBuild::kLinux, kWineAtOnce + 1));
  }
  while (!running.empty()) finishOldest();
  return results;
}

// Fails the test where the two differ.
void ExpectAgreement(const std::vector<Conversion>& runs, const std::vector<Results>& results) {
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const CliResult& linux = results[i].linux;
    const CliResult& windows = results[i].windows;
    // Each system ran: text art, or a message.
    EXPECT_TRUE(!linux.out.empty() || !linux.err.empty())
        << runs[i].label << ": Linux said nothing";
    EXPECT_TRUE(!windows.out.empty() || !windows.err.empty())
        << runs[i].label << ": Windows said nothing";
    EXPECT_EQ(windows.exitCode, linux.exitCode) << runs[i].label;
    EXPECT_EQ(windows.signal, linux.signal) << runs[i].label;
    EXPECT_EQ(windows.err, linux.err) << runs[i].label;
    EXPECT_TRUE(windows.out == linux.out)
        << runs[i].label << ": different text art (" << windows.out.size() << " bytes on Windows, "
        << linux.out.size() << " on Linux)";
  }
}

TEST(SystemsAgree, OnEveryPictureOfTheSuites) {
  const std::optional<fs::path> folder = PictureSuitesFolderOrSkip();
  if (!folder) return;
  Scratch scratch;
  WriteBytes(scratch / "levels.txt", LevelTableText());
  std::vector<Conversion> runs;
  for (const std::string& relative : SuitePictures(*folder)) {
    const fs::path path = *folder / relative;
    runs.push_back({relative,
                    path.parent_path(),
                    {"--table", (scratch / "levels.txt").string(), path.filename().string()},
                    std::nullopt});
  }
  ASSERT_FALSE(runs.empty());
  ExpectAgreement(runs, RunOnBoth(scratch, runs));
}

TEST(SystemsAgree, SamplesGiveTheSameBytes) {
  Scratch scratch;
  WriteBytes(scratch / "levels.txt", LevelTableText());
  std::vector<Conversion> runs;
  for (const Picture& picture : Pictures()) {
    WriteBytes(scratch / picture.fileName, picture.bytes.toStdString());
    runs.push_back({picture.fileName,
                    scratch.work(),
                    {"--table", "levels.txt", picture.fileName},
                    std::nullopt});
  }
  ExpectAgreement(runs, RunOnBoth(scratch, runs));
}

// Scaling is shared code: after the same decoding both systems give the same bytes, whether the
// picture comes from a file or from standard input.
TEST(SystemsAgree, ScaledSamplesGiveTheSameBytes) {
  Scratch scratch;
  WriteBytes(scratch / "levels.txt", LevelTableText());
  std::vector<Conversion> runs;
  for (const Picture& picture : Pictures()) {
    WriteBytes(scratch / picture.fileName, picture.bytes.toStdString());
    const std::string extension = picture.fileName.substr(picture.fileName.rfind('.') + 1);
    const std::vector<std::string> table{"--table", "levels.txt"};
    const auto with = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.begin(), table.begin(), table.end());
      return arguments;
    };
    runs.push_back({picture.fileName + " --width 37", scratch.work(),
                    with({"--width", "37", picture.fileName}), std::nullopt});
    runs.push_back({picture.fileName + " --height 150", scratch.work(),
                    with({"--height", "150", picture.fileName}), std::nullopt});
    runs.push_back({picture.fileName + " from standard input", scratch.work(),
                    with({"--width", "9", "--height", "61", "--format", extension, "-"}),
                    scratch / picture.fileName});
  }
  ExpectAgreement(runs, RunOnBoth(scratch, runs));
}

// A result is sound when it is text art of the picture's rows or the one refusal line.
std::string Judge(const CliResult& result, const std::string& fileName) {
  if (result.exitCode == 0 && !result.out.empty() && result.out.ends_with("\r\n")) {
    return "loaded";
  }
  if (result.exitCode == 1 && result.out.empty() &&
      result.err == "tonquil-cli: " + fileName + ": Unsupported image format\n") {
    return "refused";
  }
  return "unsound (exit " + std::to_string(result.exitCode) + ", signal " +
         std::to_string(result.signal) + "): " + result.err;
}

// Every sample cut at eight lengths and with eight of its bytes inverted: both systems give the
// same sound result.
TEST(SystemsAgree, OnDamagedSamples) {
  Scratch scratch;
  WriteBytes(scratch / "levels.txt", LevelTableText());
  std::vector<Conversion> runs;
  std::vector<std::string> fileNames;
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
      const std::string fileName = std::to_string(runs.size()) + "-" + sample.fileName;
      WriteBytes(scratch / fileName, content.toStdString());
      runs.push_back({std::string(sample.fileName) + " " + what,
                      scratch.work(),
                      {"--table", "levels.txt", fileName},
                      std::nullopt});
      fileNames.push_back(fileName);
    }
  }
  const std::vector<Results> results = RunOnBoth(scratch, runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string linux = Judge(results[i].linux, fileNames[i]);
    const std::string windows = Judge(results[i].windows, fileNames[i]);
    EXPECT_TRUE(linux == "loaded" || linux == "refused") << runs[i].label << ": Linux " << linux;
    EXPECT_TRUE(windows == "loaded" || windows == "refused")
        << runs[i].label << ": Windows " << windows;
  }
  ExpectAgreement(runs, results);
}

// The terminal's and the web page's text art are the same bytes on both systems: in 24-bit colour
// and in the palette, the page plain and in colour, with the cells of a font file.
TEST(SystemsAgree, TerminalAndWebPageGiveTheSameBytes) {
  Scratch scratch;
  WriteBytes(scratch / "levels.txt", LevelTableText());
  WriteBytes(scratch / "plasma.jpg", testing::Encoded(Plasma(161, 97), "jpeg", 90).toStdString());
  // A font by a name that both systems read the same way.
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", scratch / "mono.ttf");
  struct Kind {
    std::string label;
    std::vector<std::string> options;
    std::string colorterm;
  };
  const Kind kinds[] = {
      {"--to ansi, COLORTERM=truecolor", {"--to", "ansi"}, "truecolor"},
      {"--to ansi, COLORTERM=24bit, dithered", {"--to", "ansi", "--dither"}, "24bit"},
      {"--to ansi, 256 colours", {"--to", "ansi", "--line-end", "lf"}, ""},
      {"--to html", {"--to", "html"}, ""},
      {"--to html --color --font", {"--to", "html", "--color", "--font", "mono.ttf"}, ""},
  };
  std::vector<Conversion> runs;
  for (const Kind& kind : kinds) {
    std::vector<std::string> arguments = {"--table", "levels.txt", "--width", "61"};
    arguments.insert(arguments.end(), kind.options.begin(), kind.options.end());
    arguments.push_back("plasma.jpg");
    runs.push_back(
        {kind.label, scratch.work(), arguments, std::nullopt, {{"COLORTERM", kind.colorterm}}});
  }
  const std::vector<Results> results = RunOnBoth(scratch, runs);
  ExpectAgreement(runs, results);
  // Each is what its kind writes: escapes, or a page.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const bool ansi = runs[i].arguments[5] == "ansi";
    EXPECT_TRUE(results[i].linux.out.starts_with(ansi ? "\x1b[38;" : "<!DOCTYPE html>"))
        << runs[i].label;
  }
}

}  // namespace
}  // namespace tonquil::test
