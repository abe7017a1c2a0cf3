/*
 * Checks how a full disk is handled by the command-line program, run as its own process from
 * TONQUIL_CLI_PATH, and by ConvertPicture called directly. Output goes either to /dev/full, where
 * writes fail for lack of space, or to a small tmpfs mounted by RunWithSmallTmpfs. Before each
 * test the fixture fills a fresh ScratchFolder with a grayscale table, a 2 x 2 PNG and a 300 x 200
 * PNG.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/convert_picture.h"
#include "platform/io_error.h"
#include "tests/stress/child_process.h"
#include "tests/stress/small_tmpfs.h"
#include "tests/stress/stress_files.h"

namespace tonquil::stress {
namespace {

// Text art of 300 x 200 pixels is 120 KB: more than the block and than the small tmpfs.
constexpr std::int64_t kLargeWidth = 300;
constexpr std::int64_t kLargeHeight = 200;
// 64 KiB, below the 120 KB of text art from the large picture, so that output cannot fit.
constexpr int kTmpfsKib = 64;

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder_ / "grayscale.txt", kFourCodes);
    SavePng(MakePicture(2, 2, 0), folder_ / "small.png");
    SavePng(MakePicture(kLargeWidth, kLargeHeight, 0), folder_ / "large.png");
  }

  ProgramResult RunCli(const std::vector<std::string>& arguments,
                       const std::string& workingDirectory,
                       const std::string& standardOutput = "/dev/null") const {
    // Each run names the fixture's table through --table, ahead of the case's own arguments.
    std::vector<std::string> command = {TONQUIL_CLI_PATH, "--table", folder_ / "grayscale.txt"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command, workingDirectory, standardOutput);
  }

  ScratchFolder folder_;
};

TEST_F(FullDisk, TheCliReportsDiskFullWhenNothingCanBeWritten) {
  const struct {
    const char* picture;
    bool toStandardOutput;  // else --output /dev/full
    const char* message;
  } cases[] = {
      {"small.png", false, "tonquil-cli: /dev/full: Disk Full\n"},  // fails at the close
      {"large.png", false, "tonquil-cli: /dev/full: Disk Full\n"},  // fails at the first block
      {"small.png", true, "tonquil-cli: Disk Full\n"},
      {"large.png", true, "tonquil-cli: Disk Full\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + (c.toStandardOutput ? " to standard output" : ""));
    const std::string picture = folder_ / c.picture;
    // Writing to standard output puts /dev/full on descriptor 1 through RunProgram's
    // standardOutput, and then the message names no file.
    const ProgramResult result = c.toStandardOutput
                                     ? RunCli({picture}, folder_.path(), "/dev/full")
                                     : RunCli({"--output", "/dev/full", picture}, folder_.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.message);
  }
}

TEST_F(FullDisk, TheEngineThrowsDiskFullAtTheCloseAndMidPass) {
  // Width 2 fails only when the buffered text is flushed at the close, kLargeWidth at the first
  // full block; both must throw the same IoError.
  for (const std::int64_t width : {std::int64_t{2}, kLargeWidth}) {
    SCOPED_TRACE(width);
    Picture picture = MakePicture(width, 2, 0);
    try {
      ConvertPicture(picture.View(), FourLevels(), "/dev/full");
      ADD_FAILURE() << "wrote to /dev/full";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), kDiskFull);
      EXPECT_STREQ(error.what(), "Disk Full");
      EXPECT_EQ(error.fileName(), "/dev/full");
    }
  }
}

// What the CLI did to out.txt in a tmpfs too small for the text art of large.png.
TEST_F(FullDisk, TheCliOnAFullFileSystemKeepsTheOldOutputAndLeavesNoTemporary) {
  const std::string mountPoint = folder_ / "small";
  std::filesystem::create_directory(mountPoint);
  // The exact text art of the small picture, which must replace the old content in the case that
  // fits.
  const std::string fitting = TextArtOf(MakePicture(2, 2, 0));
  const struct {
    const char* name;
    const char* picture;
    const char* oldOutput;  // nullptr: out.txt does not exist yet
    std::string expected;
  } cases[] = {
      {"over an old file", "large.png", "old text art\r\n",
       "exit 1\ntonquil-cli: out.txt: Disk Full\nentries: out.txt\nout.txt: old text art\r\n"},
      {"as a new file", "large.png", nullptr,
       "exit 1\ntonquil-cli: out.txt: Disk Full\nentries: \nout.txt: <none>"},
      {"when it fits", "small.png", "old text art\r\n",
       "exit 0\nentries: out.txt\nout.txt: " + fitting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto report = RunWithSmallTmpfs(mountPoint, kTmpfsKib, [&] {
      if (c.oldOutput != nullptr) WriteFile(mountPoint + "/out.txt", c.oldOutput);
      const ProgramResult result = RunCli({"--output", "out.txt", folder_ / c.picture}, mountPoint);
      // Exit code, standard error, folder listing and out.txt content go into one string, so one
      // comparison shows all differences; a listing of just out.txt means no temporary was left.
      return "exit " + std::to_string(result.exitCode) + "\n" + result.err +
             "entries: " + FolderEntries(mountPoint) +
             "\nout.txt: " + ReadFile(mountPoint + "/out.txt");
    });
    // GTEST_SKIP here ends the whole test at the first case when no tmpfs could be mounted.
    if (!report) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(*report, c.expected);
  }
}

TEST_F(FullDisk, TheEngineOnAFullFileSystemThrowsDiskFullAndClosesTheFile) {
  const std::string mountPoint = folder_ / "small";
  std::filesystem::create_directory(mountPoint);
  const std::string output = mountPoint + "/out.txt";
  const std::string textArt = TextArtOf(MakePicture(kLargeWidth, kLargeHeight, 0));
  const auto report = RunWithSmallTmpfs(mountPoint, kTmpfsKib, [&] {
    Picture picture = MakePicture(kLargeWidth, kLargeHeight, 0);
    std::string outcome = "no error";
    try {
      ConvertPicture(picture.View(), FourLevels(), output);
    } catch (const IoError& error) {
      outcome = std::to_string(error.code()) + " " + error.what() + " " + error.fileName();
    }
    const std::string written = ReadFile(output);
    // The file must hold a non-empty leading part of the full text art, the bytes written before
    // space ran out.
    const bool prefix = !written.empty() && textArt.compare(0, written.size(), written) == 0;
    return outcome + (IsClosedEverywhere(output) ? ", closed" : ", left open") +
           (prefix ? ", holds the start of the text art" : ", holds something else");
  });
  if (!report) GTEST_SKIP() << "no tmpfs can be mounted here";
  // 101 is the code whose message is "Disk Full".
  EXPECT_EQ(*report, "101 Disk Full " + output + ", closed, holds the start of the text art");
}

}  // namespace
}  // namespace tonquil::stress
