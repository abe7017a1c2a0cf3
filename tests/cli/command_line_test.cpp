#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

constexpr char kUsageLine[] =
    "Usage: tonquil-cli [--table FILE] [--output FILE] [--width N] [--height N]\n"
    "                   [--format EXT] PICTURE\n";

TEST(CliCommandLine, HelpAndVersionPrintOnStandardOutput) {
  struct Case {
    std::vector<std::string> arguments;
    bool showsHelp;
  };
  const Case cases[] = {
      {{"--help"}, true},
      {{"picture.png", "--help"}, true},
      {{"--version"}, false},
      {{"--version", "--help"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    Scratch scratch;
    const CliResult result = RunCli(c.arguments, scratch);
    EXPECT_EQ(result.exitCode, 0);
    if (c.showsHelp) {
      EXPECT_TRUE(result.out.starts_with(kUsageLine)) << result.out;
      for (const char* flag : {"--width N", "--height N", "--format EXT", "'-'"}) {
        EXPECT_NE(result.out.find(flag), std::string::npos) << flag;
      }
    } else {
      EXPECT_EQ(result.out, "tonquil-cli 1.0.0\n");
    }
    EXPECT_EQ(result.err, "");
  }
}

const std::string kNeedsWidth = "option '--width' needs a whole number from 1 to 65535";

TEST(CliCommandLine, WrongUsageExitsTwoWithTheProblemAndTheUsage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  const Case cases[] = {
      {{}, "no picture given"},
      {{"--table", "t.txt"}, "no picture given"},
      {{"a.png", "b.png"}, "more than one picture given; several need --output-dir DIR"},
      {{"--output-dir", "d", "a.png", "x/a.jpg"}, "two pictures would both write 'd/a.txt'"},
      {{"--output-dir=d/", "a.b.png", "a.b.jpg"}, "two pictures would both write 'd/a.b.txt'"},
      {{"--output-dir", "d", "--output", "o.txt", "a.png"},
       "--output and --output-dir exclude each other"},
      {{"--output-dir", "d", "-", "--format", "png"},
       "standard input ('-') has no name to write to under --output-dir"},
      {{"--jobs", "2", "a.png"}, "--jobs is for several pictures with --output-dir DIR"},
      {{"--output-dir", "d", "--jobs", "0", "a.png"},
       "option '--jobs' needs a whole number from 1 to 64, not '0'"},
      {{"--normalize", "--format", "png", "-"},
       "--normalize reads the picture twice, so it needs a file, not '-'"},
      {{"--gamma", "0", "a.png"}, "option '--gamma' needs a number from 0.1 to 10, not '0'"},
      {{"--gamma=1e3", "a.png"}, "option '--gamma' needs a number from 0.1 to 10, not '1e3'"},
      {{"--contrast", "-1", "a.png"}, "option '--contrast' needs a number from 0 to 10, not '-1'"},
      {{"--brightness", "256", "a.png"},
       "option '--brightness' needs a whole number from -255 to 255, not '256'"},
      {{"--brightness", "a.png"},
       "option '--brightness' needs a whole number from -255 to 255, not 'a.png'"},
      {{"--dither=random", "a.png"},
       "option '--dither' takes floyd-steinberg (the default) or ordered, not 'random'"},
      {{"--invert=yes", "a.png"}, "unknown option '--invert=yes'"},
      {{""}, "the picture name is empty"},
      {{"--bogus", "a.png"}, "unknown option '--bogus'"},
      {{"-t", "t.txt", "a.png"}, "unknown option '-t'"},
      {{"--tables=t.txt", "a.png"}, "unknown option '--tables=t.txt'"},
      {{"a.png", "--table"}, "option '--table' needs a file name"},
      {{"a.png", "--output"}, "option '--output' needs a file name"},
      {{"--output=", "a.png"}, "option '--output' needs a file name"},
      {{"--table", "", "a.png"}, "option '--table' needs a file name"},
      {{"a.png", "--width"}, "option '--width' needs a whole number from 1 to 65535"},
      {{"--height=", "a.png"}, "option '--height' needs a whole number from 1 to 65535"},
      {{"--width", "0", "a.png"}, kNeedsWidth + ", not '0'"},
      {{"--width", "-3", "a.png"}, kNeedsWidth + ", not '-3'"},
      {{"--width=+3", "a.png"}, kNeedsWidth + ", not '+3'"},
      {{"--width", "12x", "a.png"}, kNeedsWidth + ", not '12x'"},
      {{"--width", " 12", "a.png"}, kNeedsWidth + ", not ' 12'"},
      {{"--width", "1.5", "a.png"}, kNeedsWidth + ", not '1.5'"},
      {{"--width", "wide", "a.png"}, kNeedsWidth + ", not 'wide'"},
      {{"--width", "65536", "a.png"}, kNeedsWidth + ", not '65536'"},
      {{"--width", "99999999999999999999999", "a.png"},
       kNeedsWidth + ", not '99999999999999999999999'"},
      {{"--height", "-1", "a.png"},
       "option '--height' needs a whole number from 1 to 65535, not '-1'"},
      {{"-"}, "a picture from standard input ('-') needs --format EXT"},
      {{"--output", "o.txt", "-"}, "a picture from standard input ('-') needs --format EXT"},
      {{"--format", "png", "a.png"},
       "--format is for standard input ('-'); a file's name gives its format"},
      {{"--format"}, "option '--format' needs an extension such as png"},
      {{"--format=", "-"}, "option '--format' needs an extension such as png"},
      {{"--format", "gif", "-"}, "--format 'gif' is none of the extensions below"},
      {{"--format", ".png", "-"}, "--format '.png' is none of the extensions below"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    Scratch scratch;
    const CliResult result = RunCli(c.arguments, scratch);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("tonquil-cli: " + c.problem + "\n" + kUsageLine))
        << result.err;
    EXPECT_TRUE(scratch.Snapshot().empty());
  }
}

TEST(CliCommandLine, EveryOptionSpellingReachesTheSameFiles) {
  struct Case {
    std::vector<std::string> arguments;
    std::string picture;
    std::string output;
  };
  const Case cases[] = {
      {{"--table", "codes.txt", "--output", "out.txt", "p.bmp"}, "p.bmp", "out.txt"},
      {{"--table=codes.txt", "--output=out.txt", "p.bmp"}, "p.bmp", "out.txt"},
      {{"p.bmp", "--output", "out.txt", "--table", "codes.txt"}, "p.bmp", "out.txt"},
      {{"--table", "codes.txt", "--output", "-out.txt", "p.bmp"}, "p.bmp", "-out.txt"},
      {{"--table=codes.txt", "--output=out.txt", "--", "-p.bmp"}, "-p.bmp", "out.txt"},
      {{"--table", "other.txt", "--table", "codes.txt", "--output=out.txt", "p.bmp"},
       "p.bmp",
       "out.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " ... " + c.arguments.back());
    Scratch scratch;
    SavePicture(WorkedExamplePicture(), scratch / c.picture);
    WriteBytes(scratch / "codes.txt", kWorkedExampleTable);
    const CliResult result = RunCli(c.arguments, scratch);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadBytes(scratch / c.output), kWorkedExampleText);
  }
}

}  // namespace
}  // namespace tonquil::test
