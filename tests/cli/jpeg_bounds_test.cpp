// What a JPEG may cost: crafted files that would make libjpeg keep or pass over more than the
// picture limit allows are refused at once, real progressive files still convert, and memory
// stays as the README says.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/cli/photo_files.h"
#include "tests/support/crafted_jpeg.h"
#include "tests/support/jpeg_encoder.h"
#include "tests/support/level_codes.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

// Rewrites `from` with jpegtran (libjpeg-turbo-progs) and the options given.
void Jpegtran(const std::string& options, const fs::path& from, const fs::path& to) {
  const std::string command =
      "jpegtran " + options + " -outfile '" + to.string() + "' '" + from.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

double SecondsOf(const std::function<void()>& run) {
  const auto began = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

TEST(CliJpegBounds, CraftedFilesAreRefusedWithinTheirBounds) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  const CliResult start = RunCli({"--version"}, scratch);
  ASSERT_EQ(start.exitCode, 0);
  ASSERT_NE(start.out, "") << "the program did not run";
  for (const JpegBomb& bomb : JpegBombs()) {
    SCOPED_TRACE(bomb.name);
    WriteBytes(scratch / "bomb.jpg", CraftedJpegBytes(bomb.jpeg));
    CliResult result;
    const double seconds = SecondsOf([&] {
      result = RunCli({"--output", "art.txt", "bomb.jpg"}, scratch);
    });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "tonquil-cli: bomb.jpg: Unsupported image format\n");
    EXPECT_FALSE(fs::exists(scratch / "art.txt"));
    if (bomb.atOnce) {
      EXPECT_LT(seconds, 3.0);  // wine's start included
      EXPECT_LT(result.peakKiB - start.peakKiB, 32 * 1024);
    } else {
      // About two seconds on a quiet machine; the rest is room for a machine busy with other
      // work, and for wine.
      EXPECT_LT(result.cpuSeconds, 8.0);
      // AddressSanitizer's own allocator adds its share to every block.
      if (!kAddressSanitizer) {
        EXPECT_LT(result.peakKiB - start.peakKiB, (512 + 32) * 1024);
      }
    }
  }
}

// The costliest file the bounds let through: empty scans over the largest gray picture, as many
// as the budget of passes allows. Its scans add a few seconds at most to what converting the
// same picture costs from one baseline scan.
TEST(CliJpegBounds, TheCostliestAllowedScansStayWithinTheirBudget) {
  if (DefaultCliBuild() == CliBuild::kWindows) GTEST_SKIP() << "the Linux program's cost only";
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  const CliResult start = RunCli({"--version"}, scratch);
  ASSERT_EQ(start.exitCode, 0);
  CraftedJpeg baseline;
  baseline.width = 16384;
  baseline.height = 16384;
  baseline.scans = {{{1}, 0, 63, 0, 0}};
  WriteBytes(scratch / "baseline.jpg", CraftedJpegBytes(baseline));
  WriteBytes(scratch / "scans.jpg",
             CraftedJpegBytes(ProgressiveWithScans(16384, 16384, kMaxFullPasses)));
  const CliResult one = RunCli({"--output", "/dev/null", "baseline.jpg"}, scratch);
  const CliResult result = RunCli({"--output", "/dev/null", "scans.jpg"}, scratch);
  EXPECT_EQ(one.exitCode, 0);
  EXPECT_EQ(result.exitCode, 0);
  // Its scans hold no data, so it converts as a damaged picture does: said, not refused.
  EXPECT_EQ(result.err,
            "tonquil-cli: scans.jpg: damaged, corrupt data: parts of it are gray or wrong\n");
  // About one second on a quiet machine; the rest is room for a machine busy with other work.
  EXPECT_LT(result.cpuSeconds - one.cpuSeconds, 8.0) << "one scan: " << one.cpuSeconds << " s";
  // Its coefficients, 2 bytes a pixel, and little more.
  if (!kAddressSanitizer) {
    EXPECT_LT(result.peakKiB - start.peakKiB, 512 * 1024 + 32 * 1024);
  }
}

// jpegtran's progressive scripts, libjpeg's own and one of the 100 scans that its -scans takes
// at most, give the same text art as the baseline photo they were made from.
std::string HundredScanScript() {
  std::string script = "0,1,2: 0-0, 0, 1;\n";
  for (int k = 1; k <= 63; ++k)
    script += "0: " + std::to_string(k) + "-" + std::to_string(k) + ", 0, 1;\n";
  script += "0: 1-63, 1, 0;\n";
  for (int k = 1; k <= 31; ++k)
    script += "1: " + std::to_string(k) + "-" + std::to_string(k) + ", 0, 0;\n";
  script += "1: 32-63, 0, 0;\n2: 1-31, 0, 0;\n2: 32-63, 0, 0;\n0,1,2: 0-0, 1, 0;\n";
  return script;
}

TEST(CliJpegBounds, RealProgressiveScriptsGiveTheBaselinesTextArt) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  WriteBytes(scratch / "baseline.jpg", JpegBytes(PhotoLike(301, 203, 5), {}));
  WriteBytes(scratch.capture() / "scans.txt", HundredScanScript());
  Jpegtran("-progressive", scratch / "baseline.jpg", scratch / "progressive.jpg");
  Jpegtran("-scans '" + (scratch.capture() / "scans.txt").string() + "'", scratch / "baseline.jpg",
           scratch / "hundred-scans.jpg");
  const CliResult baseline = RunCli({"baseline.jpg"}, scratch);
  ASSERT_EQ(baseline.exitCode, 0);
  ASSERT_EQ(baseline.out.size(), 203u * (2 * 301 + 2));
  for (const char* name : {"progressive.jpg", "hundred-scans.jpg"}) {
    SCOPED_TRACE(name);
    const CliResult result = RunCli({name}, scratch);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out == baseline.out) << "the text art differs from the baseline's";
  }
}

// Baseline JPEG and PNG stream in strips: memory does not grow with the picture. A progressive
// JPEG keeps its coefficients, 2 bytes a sample, as the README says.
TEST(CliJpegBounds, MemoryIsFixedForBaselineAndScalesWithProgressive) {
  if (DefaultCliBuild() == CliBuild::kWindows) GTEST_SKIP() << "the Linux program's memory only";
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's allocator is not the program's memory";
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  const auto shade = [](int row) { return static_cast<std::uint8_t>(row * 7); };
  WriteGrayJpeg(scratch / "small.jpg", 500, shade);
  WriteGrayJpeg(scratch / "large.jpg", 4000, shade);
  Jpegtran("-progressive", scratch / "large.jpg", scratch / "progressive.jpg");
  WriteBytes(scratch / "small.png", PngBytes(PhotoLike(500, 500, 3), {}));
  WriteBytes(scratch / "large.png", PngBytes(PhotoLike(3000, 3000, 3), {}));
  const auto peak = [&](const char* name) {
    const CliResult result = RunCli({"--output", "/dev/null", name}, scratch);
    EXPECT_EQ(result.exitCode, 0) << name;
    return result.peakKiB;
  };
  const long small = peak("small.jpg");
  EXPECT_LT(peak("large.jpg") - small, 1024) << "baseline JPEG memory grows with the picture";
  EXPECT_LT(peak("large.png") - peak("small.png"), 1024) << "PNG memory grows with the picture";
  const double coefficientsKiB = 2.0 * 4000 * 4000 / 1024;
  const long progressive = peak("progressive.jpg") - small;
  EXPECT_GT(progressive, 0.95 * coefficientsKiB);
  EXPECT_LT(progressive, 1.05 * coefficientsKiB + 2048);
}

}  // namespace
}  // namespace tonquil::test
