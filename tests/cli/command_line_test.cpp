/*
 * Runs the command-line program through the harness with argument lists, then checks the exit
 * code, standard output, standard error and the files left in a scratch folder. Each test walks a
 * table of cases and gives each case its own Scratch, so no run sees another's files. The dither
 * test is the exception: it shares one folder so runs can be compared byte for byte. Wrong usage
 * must exit 2 and write nothing, help and version exit 0 on standard output, and every spelling
 * and order of an option must reach the same output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

// Help must begin with exactly these two lines; the rest of the help is only searched for single
// flags.
constexpr char kUsageLine[] =
    "Usage: tonquil-cli [--table FILE] [--output FILE] [--width N] [--height N]\n"
    "                   [--format EXT] PICTURE\n";

TEST(CliCommandLine, HelpAndVersionPrintOnStandardOutput) {
  struct Case {
    std::vector<std::string> arguments;
    bool showsHelp;
  };
  // Help wins when a picture is also named, but the first of --version and --help decides which
  // text is printed.
  const Case cases[] = {
      {{"--help"}, true},     {{"picture.png", "--help"}, true},
      {{"--version"}, false}, {{"--version", "--help"}, false},
      {{"-h"}, true},         {{"-V"}, false},
  };
  for (const Case& c : cases) {
    // Only the first argument is traced, which is enough to tell these cases apart.
    SCOPED_TRACE(c.arguments.front());
    Scratch scratch;
    const CliResult result = RunCli(c.arguments, scratch);
    EXPECT_EQ(result.exitCode, 0);
    if (c.showsHelp) {
      EXPECT_TRUE(result.out.starts_with(kUsageLine)) << result.out;
      // "'-'" checks that the help explains standard input, not only the options.
      for (const char* flag : {"--width N", "--height N", "--format EXT", "'-'"}) {
        EXPECT_NE(result.out.find(flag), std::string::npos) << flag;
      }
    } else {
      EXPECT_EQ(result.out, "tonquil-cli 1.0.0\n");
    }
    EXPECT_EQ(result.err, "");
  }
}

// Shared start of the width message; a case adds ", not '...'" only when a value was actually
// given, so a missing value ends without it.
const std::string kNeedsWidth = "option '--width' needs a whole number from 1 to 65535";

// One line for the problem and one for where help is: on a terminal of 24 rows the problem
// stays in sight.
TEST(CliCommandLine, WrongUsageExitsTwoWithTheProblemAndWhereHelpIs) {
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  // "--dither random" reads random as a picture because it names no method, so two pictures
  // result; --brightness takes the next argument whatever it looks like, so "a.png" becomes its
  // value and is refused.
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
      {{"--dither", "random", "a.png"},
       "more than one picture given; several need --output-dir DIR"},
      {{"--line-end", "cr", "a.png"}, "option '--line-end' needs lf or crlf, not 'cr'"},
      {{"--line-end"}, "option '--line-end' needs lf or crlf"},
      {{"--output", "-", "--output-dir", "d", "a.png"},
       "--output and --output-dir exclude each other"},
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
    // Each case must fail the same way: exit 2, nothing on standard output, two lines on standard
    // error, and no file created in the scratch folder.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tonquil-cli: " + c.problem + "\nTry 'tonquil-cli --help'.\n");
    EXPECT_TRUE(scratch.Snapshot().empty());
  }
}

TEST(CliCommandLine, EveryOptionSpellingReachesTheSameFiles) {
  struct Case {
    std::vector<std::string> arguments;
    std::string picture;
    std::string output;
  };
  // An option's value may itself start with a dash, "--" makes the next argument a picture even
  // with a leading dash, and of two --table options the later one is used, since other.txt is
  // never written and the run still succeeds.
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
    // Every case writes the same picture and table, so any difference in output can only come from
    // how the arguments were read.
    SavePicture(WorkedExamplePicture(), scratch / c.picture);
    WriteBytes(scratch / "codes.txt", kWorkedExampleTable);
    const CliResult result = RunCli(c.arguments, scratch);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadBytes(scratch / c.output), kWorkedExampleText);
  }
}

// --dither takes its method as the next argument too, where that names one; a picture that
// happens to be called like a method is given with its folder.
TEST(CliCommandLine, DitherTakesItsMethodEitherWayAndLeavesPicturesAlone) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> sameAs;
  };
  const Case cases[] = {
      {{"--dither", "ordered", "p.png"}, {"--dither=ordered", "p.png"}},
      {{"p.png", "--dither", "ordered"}, {"--dither=ordered", "p.png"}},
      {{"--dither", "floyd-steinberg", "p.png"}, {"--dither=floyd-steinberg", "p.png"}},
      {{"--dither", "p.png"}, {"--dither=floyd-steinberg", "p.png"}},
      {{"--dither", "ordered.png"}, {"--dither=floyd-steinberg", "ordered.png"}},
  };
  // One scratch folder serves every run here, so the pictures and table written below are shared
  // by all of them.
  Scratch scratch;
  // A gradient, so that the two methods and no dithering all differ.
  QImage picture(64, 4, QImage::Format_RGB32);
  for (int x = 0; x < 64; ++x) {
    // Each column is four levels lighter than the last, from 0 at x = 0 to 252 at x = 63.
    for (int y = 0; y < 4; ++y) picture.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
  }
  SavePicture(picture, scratch / "p.png");
  SavePicture(picture, scratch / "ordered.png");
  WriteBytes(scratch / "grayscale.txt", "##\n..\n  \n");
  const CliResult plain = RunCli({"p.png"}, scratch);
  const CliResult ordered = RunCli({"--dither=ordered", "p.png"}, scratch);
  const CliResult floyd = RunCli({"--dither", "p.png"}, scratch);
  ASSERT_EQ(plain.exitCode, 0);
  // These three must differ first; otherwise the equality checks in the loop below could pass
  // without the method being read at all.
  EXPECT_NE(plain.out, ordered.out);
  EXPECT_NE(plain.out, floyd.out);
  EXPECT_NE(ordered.out, floyd.out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    const CliResult result = RunCli(c.arguments, scratch);
    const CliResult expected = RunCli(c.sameAs, scratch);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, expected.out);
  }
  // Without its folder, "ordered" is the method, and no picture is left; with it, a picture.
  const CliResult method = RunCli({"--dither", "ordered"}, scratch);
  // A missing picture is a usage error (exit 2), while a named picture that does not exist is a
  // run failure (exit 1).
  EXPECT_EQ(method.exitCode, 2);
  EXPECT_EQ(method.err, "tonquil-cli: no picture given\nTry 'tonquil-cli --help'.\n");
  const CliResult named = RunCli({"--dither", "./ordered"}, scratch);
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_EQ(named.err, "tonquil-cli: ./ordered: No such file\n");
}

// "-" is standard output for --output as for the picture; --line-end lf ends lines as Unix does.
TEST(CliCommandLine, OutputDashAndLineEndsGoWhereTheySay) {
  Scratch scratch;
  SavePicture(WorkedExamplePicture(), scratch / "p.png");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  // "-" as the output name sends the art to standard output, whereas "./-" names a real file
  // called "-".
  const CliResult dash = RunCli({"--output", "-", "p.png"}, scratch);
  EXPECT_EQ(dash.exitCode, 0);
  EXPECT_EQ(dash.out, kWorkedExampleText);
  EXPECT_FALSE(std::filesystem::exists(scratch / "-"));
  const CliResult dashFile = RunCli({"--output", "./-", "p.png"}, scratch);
  EXPECT_EQ(dashFile.exitCode, 0);
  EXPECT_EQ(ReadBytes(scratch / "-"), kWorkedExampleText);

  // The worked example is three codes wide and two rows tall; with lf each row ends in a bare
  // newline instead of kWorkedExampleText's CRLF.
  const std::string unix = "##++  \n  ++##\n";
  EXPECT_EQ(RunCli({"--line-end", "lf", "p.png"}, scratch).out, unix);
  EXPECT_EQ(RunCli({"--line-end=crlf", "p.png"}, scratch).out, kWorkedExampleText);
  EXPECT_EQ(RunCli({"--line-end", "lf", "--output", "lf.txt", "p.png"}, scratch).exitCode, 0);
  EXPECT_EQ(ReadBytes(scratch / "lf.txt"), unix);
  const CliResult toned =
      RunCli({"--line-end", "lf", "--dither", "--width", "30", "p.png"}, scratch);
  EXPECT_EQ(toned.out.find('\r'), std::string::npos);
  // Width 30 is ten times the picture's width of 3, so its 2 rows become 20 lines, each ending in
  // a single '\n'.
  EXPECT_EQ(std::count(toned.out.begin(), toned.out.end(), '\n'), 20);
}

}  // namespace
}  // namespace tonquil::test
