// --width or --height alone works the other side out from the picture; the text art may be no
// larger on either side than the options allow, and enlarging writes each repeated row as it is
// made, so memory stays small whatever the size asked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/cli/photo_files.h"
#include "tests/support/level_codes.h"
#include "tests/support/plain_readings.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

// A refusal reads the picture's header and nothing more: it takes about as long as starting the
// program (measured beside it, as a sanitizer or wine makes that slow), where the conversion it
// refuses would take tens of seconds.
double QuickSeconds(const Scratch& scratch) {
  const auto began = std::chrono::steady_clock::now();
  const CliResult version = RunCli({"--version"}, scratch);
  EXPECT_NE(version.out, "") << "the program did not run";
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() + 2.0;
}

Rgba Flat(int width, int height, std::uint8_t gray) {
  return {width, height, std::vector<std::uint8_t>(std::size_t(4) * width * height, gray)};
}

struct Timed {
  CliResult result;
  double seconds;
};

Timed TimedRun(const std::vector<std::string>& arguments, const CliSettings& settings) {
  const auto began = std::chrono::steady_clock::now();
  CliResult result = RunCli(arguments, settings);
  return {std::move(result),
          std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count()};
}

std::string TooLarge(const std::string& picture, const std::string& option, const char* size) {
  return "tonquil-cli: " + picture + ": " + option + " would make the text art " + size +
         "; a side may be at most 65535\n";
}

TEST(CliScaledSize, AComputedSideAbove65535IsRefusedAtOnceAndNothingIsWritten) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  WriteBytes(scratch / "wide.png", PngBytes(Flat(65500, 1, 90), {}));
  WriteBytes(scratch / "tall.png", PngBytes(Flat(1, 1000, 90), {}));
  SavePicture(WorkedExamplePicture(), scratch / "small.bmp");  // 3 x 2
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--height", "100", "--output", "art.txt", "wide.png"},
       TooLarge("wide.png", "--height 100", "6550000 x 100")},
      {{"--height", "300", "wide.png"}, TooLarge("wide.png", "--height 300", "19650000 x 300")},
      {{"--dither", "--height=300", "--output", "art.txt", "wide.png"},
       TooLarge("wide.png", "--height 300", "19650000 x 300")},
      {{"--width", "200", "tall.png"}, TooLarge("tall.png", "--width 200", "200 x 200000")},
      // A picture loaded whole is refused as one read in strips is.
      {{"--height", "50000", "--output", "art.txt", "small.bmp"},
       TooLarge("small.bmp", "--height 50000", "75000 x 50000")},
  };
  const auto before = scratch.Snapshot();
  const double quick = QuickSeconds(scratch);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const Timed run = TimedRun(c.arguments, SettingsFor(scratch));
    EXPECT_EQ(run.result.exitCode, 2);
    EXPECT_EQ(run.result.err, c.error);
    EXPECT_EQ(run.result.out, "");
    EXPECT_EQ(scratch.Snapshot(), before);
    EXPECT_LT(run.seconds, quick);
  }
}

// In a batch a picture too large for the size asked fails alone, as any failing picture does;
// the exit code is 2 when that was the only kind of failure, 1 when another picture failed too.
TEST(CliScaledSize, InABatchATooLargePictureFailsAloneWithExitTwoUnlessAnotherFailed) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  WriteBytes(scratch / "wide.png", PngBytes(Flat(65500, 1, 90), {}));
  WriteBytes(scratch / "small.png", PngBytes(Flat(4, 2, 90), {}));
  WriteBytes(scratch / "broken.png", "not a picture");
  fs::create_directory(scratch / "out");
  struct Case {
    std::vector<std::string> pictures;
    int exitCode;
    std::string errors;
  };
  const std::string wideLine = TooLarge("wide.png", "--height 100", "6550000 x 100");
  const Case cases[] = {
      {{"wide.png", "small.png"}, 2, wideLine},
      {{"small.png", "broken.png", "wide.png"},
       1,
       "tonquil-cli: broken.png: Unsupported image format\n" + wideLine},
  };
  const double quick = QuickSeconds(scratch);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    fs::remove_all(scratch / "out");
    fs::create_directory(scratch / "out");
    std::vector<std::string> arguments = {"--output-dir", "out", "--height", "100"};
    arguments.insert(arguments.end(), c.pictures.begin(), c.pictures.end());
    const Timed run = TimedRun(arguments, SettingsFor(scratch));
    EXPECT_EQ(run.result.exitCode, c.exitCode);
    EXPECT_EQ(run.result.err, c.errors);
    EXPECT_LT(run.seconds, quick);
    // small.png: 4 x 2 at height 100 is 200 x 100.
    EXPECT_EQ(ReadBytes(scratch / "out" / "small.txt").size(), std::size_t{100 * (2 * 200 + 2)});
    EXPECT_FALSE(fs::exists(scratch / "out" / "wide.txt"));
    EXPECT_FALSE(fs::exists(scratch / "out" / "broken.txt"));
  }
}

// Line `row` of text art written `width` codes a line.
std::string LineOf(const fs::path& art, std::int64_t width, std::int64_t row) {
  const auto length = static_cast<std::size_t>(2 * width + 2);
  std::ifstream file(art, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(row * static_cast<std::int64_t>(length)));
  std::string line(length, '\0');
  file.read(line.data(), static_cast<std::streamsize>(length));
  return file ? line : std::string("<short>");
}

// 2 x 2 pixels to 65535 x 1024: each source row becomes 512 rows of 65535 pixels, 134 MB of text
// art in all, which used to be made at once (256 MiB for each source row's repeats).
TEST(CliScaledSize, ALargeEnlargementStreamsInBoundedMemoryAndTime) {
  constexpr double kMaxSeconds = 60.0;
  // Above what the program takes to start: a few MiB, as for any streamed conversion.
  constexpr long kMaxExtraKiB = 16 * 1024;
  constexpr std::int64_t kWidth = 65535;
  constexpr std::int64_t kHeight = 1024;
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  Rgba two{2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 100, 100, 100, 255, 200, 200, 200, 255}};
  WriteBytes(scratch / "two.png", PngBytes(two, {}));
  const Pixels source = {0xFF000000u, 0xFFFFFFFFu, 0xFF646464u, 0xFFC8C8C8u};
  const CliResult start = RunCli({"--version"}, scratch);
  ASSERT_EQ(start.exitCode, 0);
  ASSERT_NE(start.out, "") << "the program did not run";

  CliSettings settings = SettingsFor(scratch);
  const fs::path art = scratch.capture() / "art.txt";
  settings.standardOutput = art.string();
  for (const bool dither : {false, true}) {
    SCOPED_TRACE(dither ? "--dither" : "plain");
    std::vector<std::string> arguments = {"--width", "65535", "--height", "1024", "two.png"};
    if (dither) arguments.insert(arguments.begin(), "--dither");
    const Timed run = TimedRun(arguments, settings);
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(fs::file_size(art), static_cast<std::uintmax_t>(kHeight * (2 * kWidth + 2)));
    EXPECT_LT(run.seconds, kMaxSeconds);
    // A child's peak counts the pages it shared with this process before it started the
    // program: the same floor for both runs, so the difference still bounds the conversion.
    EXPECT_LT(run.result.peakKiB - start.peakKiB, kMaxExtraKiB);
    if (dither) continue;
    // The first and last row of each source row's run, as the rule gives them.
    for (const std::int64_t row : {0, 511, 512, 1023}) {
      std::string expected;
      for (std::int64_t x = 0; x < kWidth; ++x) {
        const std::uint32_t pixel = PlainScaledPixel(source, {2, 2}, {kWidth, kHeight}, x, row);
        expected += LevelCode(static_cast<int>(pixel & 0xFF));
      }
      EXPECT_EQ(LineOf(art, kWidth, row), expected + "\r\n") << "row " << row;
    }
  }
  fs::remove(art);
}

}  // namespace
}  // namespace tonquil::test
