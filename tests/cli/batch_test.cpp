#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/cli/photo_files.h"
#include "tests/support/level_codes.h"

namespace tonquil::test {
namespace {

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Good pictures of several kinds among bad ones: each good one gets its own file with the bytes a
// single conversion gives, each bad one its line, whatever the number of jobs: without --jobs,
// one at a time on two threads; 1, 3 and 8 jobs of one thread each; 32, with threads to spare,
// each on two.
TEST(CliBatch, OneBadPictureAmongGoodOnesFailsAloneInAnyNumberOfJobs) {
  for (const std::string jobs : {"", "1", "3", "8", "32"}) {
    SCOPED_TRACE("--jobs " + jobs);
    Scratch scratch;
    WriteBytes(scratch / "grayscale.txt", LevelTableText());
    std::filesystem::create_directory(scratch / "out");
    std::vector<std::string> arguments = {"--output-dir", "out", "--width", "31"};
    if (!jobs.empty()) arguments.insert(arguments.end(), {"--jobs", jobs});
    std::vector<std::string> good;
    for (int i = 0; i < 6; ++i) {
      // Up to 215 rows: the taller ones come in several strips.
      const Rgba photo = PhotoLike(40 + i, 30 + 37 * i, static_cast<std::uint32_t>(i));
      const std::string name = "photo" + std::to_string(i) + (i % 2 ? ".png" : ".jpg");
      WriteBytes(scratch / name, i % 2 ? PngBytes(photo, {}) : JpegBytes(photo, {}));
      good.push_back(name);
    }
    SavePicture(WorkedExamplePicture(), scratch / "small.bmp");
    good.push_back("small.bmp");
    WriteBytes(scratch / "broken.jpg", "not a picture");
    // An older result is replaced; a missing picture and an unknown format fail alone.
    WriteBytes(scratch / "out" / "photo0.txt", "old");
    for (const std::string& name :
         {std::string("photo0.jpg"), std::string("broken.jpg"), std::string("photo1.png"),
          std::string("missing.png"), std::string("photo2.jpg"), std::string("photo3.png"),
          std::string("notes.gif"), std::string("photo4.jpg"), std::string("photo5.png"),
          std::string("small.bmp")}) {
      arguments.push_back(name);
    }
    WriteBytes(scratch / "notes.gif", "GIF89a");

    const CliResult result = RunCli(arguments, scratch);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(SortedLines(result.err),
              (std::vector<std::string>{"tonquil-cli: broken.jpg: Unsupported image format",
                                        "tonquil-cli: missing.png: Unsupported image format",
                                        "tonquil-cli: notes.gif: Unsupported image format"}));
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(scratch / "out")) {
      written.insert(entry.path().filename().string());
    }
    EXPECT_EQ(written,
              (std::set<std::string>{"photo0.txt", "photo1.txt", "photo2.txt", "photo3.txt",
                                     "photo4.txt", "photo5.txt", "small.txt"}));
    for (const std::string& name : good) {
      SCOPED_TRACE(name);
      const CliResult alone = RunCli({"--width", "31", name}, scratch);
      ASSERT_EQ(alone.exitCode, 0) << alone.err;
      const std::string stem = name.substr(0, name.rfind('.'));
      EXPECT_EQ(ReadBytes(scratch / "out" / (stem + ".txt")), alone.out);
    }
  }
}

// The table is read once, before any picture: its failure is one line and nothing is written;
// a folder that does not exist fails every picture by its own output name.
TEST(CliBatch, TableAndFolderFailuresAreReportedOncePerCause) {
  Scratch scratch;
  SavePicture(WorkedExamplePicture(), scratch / "a.png");
  SavePicture(WorkedExamplePicture(), scratch / "b.bmp");
  std::filesystem::create_directory(scratch / "out");

  WriteBytes(scratch / "grayscale.txt", "##\n+\n");
  CliResult result = RunCli({"--output-dir", "out", "--jobs", "2", "a.png", "b.bmp"}, scratch);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "tonquil-cli: grayscale.txt format error\n");
  EXPECT_TRUE(std::filesystem::is_empty(scratch / "out"));

  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  result = RunCli({"--output-dir", "none", "a.png", "b.bmp"}, scratch);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "tonquil-cli: none/a.txt: Output file open error\n"
            "tonquil-cli: none/b.txt: Output file open error\n");

  result = RunCli({"--output-dir", "out/", "--dither", "a.png", "b.bmp"}, scratch);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  const CliResult alone = RunCli({"--dither", "a.png"}, scratch);
  EXPECT_NE(alone.out, kWorkedExampleText);
  EXPECT_EQ(ReadBytes(scratch / "out" / "a.txt"), alone.out);
  EXPECT_EQ(ReadBytes(scratch / "out" / "b.txt"), alone.out);
}

}  // namespace
}  // namespace tonquil::test
