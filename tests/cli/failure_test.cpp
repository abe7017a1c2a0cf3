#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>

#include <functional>
#include <string>
#include <vector>

#include "cli_harness.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

constexpr char kOldArt[] = "the text art made before\r\n";

// A picture whose text art (100 rows of 202 bytes) cannot fit under the file size limit below.
void SaveLargePicture(const Scratch& scratch) {
  QImage picture(100, 100, QImage::Format_RGB32);
  picture.fill(qRgb(10, 200, 30));
  SavePicture(picture, scratch / "big.png");
}

void SetUpWorkedExample(const Scratch& scratch) {
  SavePicture(WorkedExamplePicture(), scratch / "p.png");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
}

std::string TableOfLines(int lines) {
  std::string table;
  for (int i = 0; i < lines; ++i) table += "ab\n";
  return table;
}

// Every failure prints one line, exits 1, writes nothing to standard output and leaves the
// folder exactly as it was: old files intact, nothing created, no temporary file left.
TEST(CliFailures, PrintOneLineAndLeaveEveryFileAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const Scratch&)> setUp;
    std::vector<std::string> arguments;
    std::string expectedError;
    std::optional<rlim_t> fileSizeLimit = std::nullopt;
    std::string held = "";  // a file that another program holds meanwhile
  };
  const Case cases[] = {
      {"missing picture",
       SetUpWorkedExample,
       {"missing.png"},
       "missing.png: Unsupported image format"},
      {"PNG named .jpg",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         SavePicture(WorkedExamplePicture(), s / "photo.jpg", "PNG");
       },
       {"photo.jpg"},
       "photo.jpg: Unsupported image format"},
      {"format not in the table",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         SavePicture(WorkedExamplePicture(), s / "photo.gif", "PNG");
       },
       {"--output", "out.txt", "photo.gif"},
       "photo.gif: Unsupported image format"},
      {"no default table",
       [](const Scratch& s) { SavePicture(WorkedExamplePicture(), s / "p.png"); },
       {"p.png"},
       "Grayscale.txt open error"},
      {"named table missing",
       SetUpWorkedExample,
       {"--table", "codes.txt", "p.png"},
       "codes.txt: Grayscale.txt open error"},
      {"table is a folder",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         fs::create_directory(s / "codes");
       },
       {"--table", "codes", "p.png"},
       "codes: Grayscale.txt open error"},
      {"short line in the default table",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         WriteBytes(s / "grayscale.txt", "##\r\n+\r\n..\r\n");
       },
       {"p.png"},
       "grayscale.txt format error"},
      {"empty named table",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         WriteBytes(s / "empty.txt", "");
       },
       {"--table=empty.txt", "p.png"},
       "empty.txt: grayscale.txt format error"},
      {"257 lines",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         WriteBytes(s / "long.txt", TableOfLines(257));
       },
       {"--table", "long.txt", "p.png"},
       "long.txt: Too much gray levels in grayscale.txt"},
      {"bad table is reported before a bad picture",
       [](const Scratch& s) { WriteBytes(s / "grayscale.txt", "#\n"); },
       {"missing.png"},
       "grayscale.txt format error"},
      {"output folder missing",
       SetUpWorkedExample,
       {"--output", "nowhere/out.txt", "p.png"},
       "nowhere/out.txt: Output file open error"},
      {"output is a folder",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         fs::create_directory(s / "art");
       },
       {"--output", "art", "p.png"},
       "art: Output file open error"},
      {"output held by another writer",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         WriteBytes(s / "out.txt", kOldArt);
       },
       {"--output", "out.txt", "p.png"},
       "out.txt: Output file open error",
       std::nullopt,
       "out.txt"},
      {"table held by another program",
       SetUpWorkedExample,
       {"p.png"},
       "Grayscale.txt open error",
       std::nullopt,
       "grayscale.txt"},
      {"device that is full",
       SetUpWorkedExample,
       {"--output", "/dev/full", "p.png"},
       "/dev/full: Disk Full"},
      {"disk fills while the old file waits",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         SaveLargePicture(s);
         WriteBytes(s / "out.txt", kOldArt);
       },
       {"--output", "out.txt", "big.png"},
       "out.txt: Disk Full",
       4096},
      {"disk fills on a new file",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         SaveLargePicture(s);
       },
       {"--output=sub/new.txt", "big.png"},
       "sub/new.txt: Disk Full",
       1000},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    fs::create_directory(scratch / "sub");
    c.setUp(scratch);
    const auto before = scratch.Snapshot();

    CliSettings settings = SettingsFor(scratch);
    settings.fileSizeLimit = c.fileSizeLimit;
    std::optional<HeldByAnotherProgram> holder;
    if (!c.held.empty()) holder.emplace(scratch / c.held, settings.build);
    const CliResult result = RunCli(c.arguments, settings);
    holder.reset();

    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "tonquil-cli: " + c.expectedError + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(scratch.Snapshot(), before);
  }
}

TEST(CliFailures, StandardOutputThatFailsIsReported) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expectedError;
  };
  const Case cases[] = {
      {{"p.png"}, "tonquil-cli: Disk Full\n"},
      {{"--version"}, "tonquil-cli: cannot write the version\n"},
      {{"--help"}, "tonquil-cli: cannot write the help\n"},
  };
  Scratch scratch;
  SetUpWorkedExample(scratch);
  CliSettings settings = SettingsFor(scratch);
  settings.standardOutput = "/dev/full";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CliResult result = RunCli(c.arguments, settings);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.expectedError);
  }
}

// Root may write any file, so this only shows for other users.
TEST(CliFailures, ReadOnlyOutputIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
  Scratch scratch;
  SetUpWorkedExample(scratch);
  WriteBytes(scratch / "out.txt", kOldArt);
  fs::permissions(scratch / "out.txt", fs::perms::owner_read);
  const CliResult result = RunCli({"--output", "out.txt", "p.png"}, scratch);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "tonquil-cli: out.txt: Output file open error\n");
  EXPECT_EQ(ReadBytes(scratch / "out.txt"), kOldArt);
}

}  // namespace
}  // namespace tonquil::test
