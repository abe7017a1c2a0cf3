/*
 * Tests the CLI's `table check` and `table make` by running the built program in a scratch folder
 * and comparing its standard output, standard error and exit code with exact text. Each checked
 * table is also used for a picture conversion, and the two runs must end with the same exit code.
 * Made tables are parsed back into code and ink pairs and tested for order, distinct codes and
 * even steps. The same table is then made again with the font named another way and written to a
 * file. The font helpers choose fontconfig names or wine drive paths by build, and the pipe test
 * runs only on the Linux build.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

using namespace std::string_literals;

// The trailing slash matters: FontFile joins a file name to this folder by plain concatenation.
constexpr char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu/";

// A font of Debian's fonts-dejavu-core by its name, through fontconfig; tonquil-cli.exe under
// wine, which has no fontconfig, gets its file on wine's drive for the root folder.
std::string Font(const std::string& name, const std::string& file) {
  if (DefaultCliBuild() == CliBuild::kWindows) return "Z:" + std::string(kDejaVuFolder) + file;
  return name;
}

// The font's file, as each build names it.
std::string FontFile(const std::string& file) {
  // Adding a char array to a std::string gives a std::string, e.g.
  // "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", with "Z:" in front for the Windows
  // build.
  const std::string path = kDejaVuFolder + file;
  return DefaultCliBuild() == CliBuild::kWindows ? "Z:" + path : path;
}

const std::string kMonoFile = "DejaVuSansMono.ttf";

// Each faulty table gets every fault reported by its line, and the check's verdict is the
// conversion's: both accept the same tables.
TEST(CliTableCheck, ReportsEveryFaultByLineAndAgreesWithTheConversion) {
  // Builds 256 different two-letter codes: i / 16 picks the first letter from 'A' to 'P', i % 16
  // the second from 'a' to 'p'; e.g. i = 17 gives "Bb". One more "\n" then starts an empty 257th
  // line, which must be reported as too many lines and not as a short line.
  std::string lines256;
  for (int i = 0; i < 256; ++i)
    lines256 += std::string{char('A' + i / 16), char('a' + i % 16)} + "\n";
  struct Case {
    std::string name;
    std::string table;
    std::string report;
  };
  // Each report is the check's whole standard output, and its last line gives the verdict. The
  // "good" table shows that CRLF, a lone CR and a last line without a newline each end a line, and
  // that bytes after a line's two code bytes are ignored: four codes, four levels. The s suffix on
  // "bytes" keeps its embedded NUL inside the string.
  const Case cases[] = {
      {"good", "##\r\n++ a comment\r..\n  ", "t.txt: 4 levels; a conversion accepts it\n"},
      {"one level", "@@", "t.txt: 1 level; a conversion accepts it\n"},
      {"short lines", "##\n+\n\n..\n",
       "t.txt:2: the line has 1 byte and a code needs 2 (grayscale.txt format error)\n"
       "t.txt:3: the line has 0 bytes and a code needs 2 (grayscale.txt format error)\n"
       "t.txt: a conversion refuses it: grayscale.txt format error\n"},
      {"repeats", "##\n++\n##\n++\n",
       "t.txt:3: the code \"##\" repeats line 1\n"
       "t.txt:4: the code \"++\" repeats line 2\n"
       "t.txt: 4 levels; a conversion accepts it\n"},
      {"bytes", "\xEF\xBB\xBF#\n\t#\n#\0\n#\xC3\xA9\n\xC3\xA9\n\xA9#\n\x7F#\n"s,
       "t.txt:1: the line begins with a byte-order mark, whose first two bytes are the code\n"
       "t.txt:2: the code holds a tab\n"
       "t.txt:3: the code holds a NUL byte\n"
       "t.txt:4: the code cuts the multi-byte character that begins with 0xC3\n"
       "t.txt:5: the code is one character of two bytes, not two printable ASCII characters\n"
       "t.txt:6: the code begins inside a multi-byte character (byte 0xA9)\n"
       "t.txt:7: the code holds the control byte 0x7F\n"
       "t.txt: 7 levels; a conversion accepts it\n"},
      {"Ctrl-Z ends the table", "##\n..\x1A\nx\n", "t.txt: 2 levels; a conversion accepts it\n"},
      {"256 lines", lines256, "t.txt: 256 levels; a conversion accepts it\n"},
      {"257 lines", lines256 + "\n",
       "t.txt:257: a 257th line begins, and a table holds at most 256 (Too much gray levels in "
       "grayscale.txt)\n"
       "t.txt: a conversion refuses it: Too much gray levels in grayscale.txt\n"},
      {"empty", "",
       "t.txt:1: the table holds no line (grayscale.txt format error)\n"
       "t.txt: a conversion refuses it: grayscale.txt format error\n"},
  };
  // One folder and picture for all: each case writes its own t.txt over the one before.
  Scratch scratch;
  // The conversion run in the loop needs a picture to convert; this one serves every case.
  SavePicture(WorkedExamplePicture(), scratch / "p.bmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(scratch / "t.txt", c.table);
    const CliResult check = RunCli({"table", "check", "t.txt"}, scratch);
    EXPECT_EQ(check.out, c.report);
    EXPECT_EQ(check.err, "");
    // The conversion uses the same table. Its error text is printed only when its exit code
    // differs from the check's.
    const CliResult conversion = RunCli({"--table", "t.txt", "p.bmp"}, scratch);
    EXPECT_EQ(check.exitCode, conversion.exitCode) << conversion.err;
    // The expected exit code comes from the report: 0 when it ends with "accepts it", otherwise 1.
    EXPECT_EQ(check.exitCode, c.report.ends_with("accepts it\n") ? 0 : 1);
  }
}

// One line of `table make` output: its two-byte code and its ink percentage.
struct TableLine {
  std::string code;
  double ink;
};

// Expects lines like "## ink 42.5%": the code is bytes 0 and 1, and strtod starts at offset 7,
// after " ink ", and stops at the '%'. A line of the wrong shape fails the expectation but is
// still added.
std::vector<TableLine> ParseMadeTable(const std::string& text) {
  std::vector<TableLine> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    EXPECT_TRUE(line.size() > 8 && line.substr(2, 5) == " ink " && line.ends_with("%")) << line;
    lines.push_back({line.substr(0, 2), std::strtod(line.c_str() + 7, nullptr)});
  }
  return lines;
}

// The maker's tables, in a real font, are darkest first by measured ink, evenly spread, their
// codes different; the check with the same font finds nothing out of order, and every way of
// naming the font and the output gives the same bytes.
TEST(CliTableMake, MadeTablesAreOrderedByInkAndTheSameEveryRun) {
  struct Case {
    std::vector<std::string> options;
    std::size_t levels;
    std::string characters;  // those the codes may use
  };
  const Case cases[] = {
      {{}, 16, ""},
      {{"--levels", "10"}, 10, ""},
      {{"--levels=256"}, 256, ""},
      {{"--levels", "5", "--characters", " .:#"}, 5, " .:#"},
      {{"--levels", "1", "--characters", "@"}, 1, "@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "default" : c.options.back());
    Scratch scratch;
    // Index 3 of this vector is the font's value; the second run replaces only that element.
    std::vector<std::string> byFile = {"table", "make", "--font", FontFile(kMonoFile)};
    byFile.insert(byFile.end(), c.options.begin(), c.options.end());
    const CliResult made = RunCli(byFile, scratch);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.err, "");
    const std::vector<TableLine> lines = ParseMadeTable(made.out);
    // A fatal check, because the steps below read front() and back().
    ASSERT_EQ(lines.size(), c.levels);
    std::set<std::string> codes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      codes.insert(lines[i].code);
      if (i > 0) {
        // Darkest first: the ink may stay equal from one line to the next but must never rise.
        EXPECT_LE(lines[i].ink, lines[i - 1].ink) << i;
      }
      for (const char ch : lines[i].code) {
        // Each code byte must be printable ASCII, from the space 0x20 up to 0x7E.
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7F);
        if (!c.characters.empty()) {
          EXPECT_NE(c.characters.find(ch), std::string::npos);
        }
      }
    }
    // The set drops duplicates, so equal sizes mean every code is different.
    EXPECT_EQ(codes.size(), lines.size());
    if (c.characters.empty() && c.levels <= 16) {
      // Few levels from all of printable ASCII: the space is the lightest and the steps even.
      EXPECT_EQ(lines.back().code, "  ");
      // The lightest code is the space, with no ink, so the steps run down from the first ink to
      // 0. For example, a first ink of 60 over 16 levels gives a step of 4, and line i must be
      // within 2 of 60 - 4i.
      const double step = lines.front().ink / static_cast<double>(c.levels - 1);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].ink, lines.front().ink - step * static_cast<double>(i), step / 2);
      }
    }

    std::vector<std::string> byName = byFile;
    // The font is named by family, or by a wine path, and the output goes to a file. That file
    // must match the first run's standard output byte for byte.
    byName[3] = Font("DejaVu Sans Mono", kMonoFile);
    byName.insert(byName.end(), {"--output", "made.txt"});
    const CliResult again = RunCli(byName, scratch);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(ReadBytes(scratch / "made.txt"), made.out);

    const CliResult check =
        RunCli({"table", "check", "--font", FontFile(kMonoFile), "made.txt"}, scratch);
    EXPECT_EQ(check.exitCode, 0);
    // A single level is reported as "level", without the plural.
    EXPECT_EQ(check.out, "made.txt: " + std::to_string(c.levels) +
                             (c.levels == 1 ? " level" : " levels") +
                             "; a conversion accepts it\n");
  }
}

// Each case gets a fresh folder holding notes.ttf, which is not a font, and a two-line t.txt. Only
// the first line of standard error is compared, and nothing may reach standard output. Font and
// file problems exit with 1, usage problems with 2.
TEST(CliTableMake, FontsAndUsageProblemsAreReported) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string err;  // its first line
  };
  const std::string sans = Font("DejaVu Sans", "DejaVuSans.ttf");
  const std::string serif = Font("DejaVu Serif", "DejaVuSerif.ttf");
  // "--characters ab" gives 2 × 2 = 4 codes, since each of a code's two bytes is chosen from the
  // characters. "notes.ttf/t.txt" uses a file as a folder and is still reported as No such file.
  const Case cases[] = {
      {{"table", "make", "--font", "No Such Font Anywhere"},
       1,
       "tonquil-cli: No Such Font Anywhere: font not found"},
      {{"table", "make", "--font", "missing.ttf"}, 1, "tonquil-cli: missing.ttf: font not found"},
      {{"table", "make", "--font", "notes.ttf"},
       1,
       "tonquil-cli: notes.ttf: not a font that can be read"},
      {{"table", "make", "--font", sans}, 1, "tonquil-cli: " + sans + ": not a monospace font"},
      {{"table", "check", "--font", serif, "t.txt"},
       1,
       "tonquil-cli: " + serif + ": not a monospace font"},
      {{"table", "check", "missing.txt"}, 1, "tonquil-cli: missing.txt: No such file"},
      {{"table", "make", "--font", FontFile(kMonoFile), "--output", "none/t.txt"},
       1,
       "tonquil-cli: none/t.txt: No such folder"},
      {{"table", "check", "notes.ttf/t.txt"}, 1, "tonquil-cli: notes.ttf/t.txt: No such file"},
      {{"table"}, 2, "tonquil-cli: table needs check or make"},
      {{"table", "list"}, 2, "tonquil-cli: table needs check or make, not 'list'"},
      {{"table", "make"}, 2, "tonquil-cli: table make needs --font FONT"},
      {{"table", "make", "--font", FontFile(kMonoFile), "--levels", "0"},
       2,
       "tonquil-cli: option '--levels' needs a whole number from 1 to 256, not '0'"},
      {{"table", "make", "--font", FontFile(kMonoFile), "--levels", "257"},
       2,
       "tonquil-cli: option '--levels' needs a whole number from 1 to 256, not '257'"},
      {{"table", "make", "--font", FontFile(kMonoFile), "--characters", "a\tb"},
       2,
       "tonquil-cli: option '--characters' needs printable ASCII characters (a code is two "
       "bytes, each drawn alone)"},
      {{"table", "make", "--font", FontFile(kMonoFile), "--characters", "ab", "--levels", "5"},
       2,
       "tonquil-cli: the characters give 4 codes, fewer than the 5 levels asked for"},
      {{"table", "make", "--font", FontFile(kMonoFile), "out.txt"},
       2,
       "tonquil-cli: table make takes no file; --output FILE names its output"},
      {{"table", "check", "a.txt", "b.txt"}, 2, "tonquil-cli: table check takes one table"},
      {{"table", "check", "--levels", "3"},
       2,
       "tonquil-cli: unknown option '--levels' for table check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    Scratch scratch;
    WriteBytes(scratch / "notes.ttf", "not a font");
    WriteBytes(scratch / "t.txt", "##\n  \n");
    const CliResult result = RunCli(c.arguments, scratch);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, "");
    // When standard error has no newline, find returns npos and substr keeps the whole text.
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.err);
  }
}

// Given a font, the check names each code that is darker than the one above it.
TEST(CliTableCheck, FindsCodesOutOfOrderInAFont) {
  Scratch scratch;
  // In the font only "##" after ".." is darker than the code above it. The table is still
  // accepted, so the run exits with 0 and prints two lines: the finding and the verdict. Its ink
  // figures are not pinned down, only the text around them.
  WriteBytes(scratch / "t.txt", "@@\n..\n##\n  \n");
  const CliResult result =
      RunCli({"table", "check", "--font", Font("DejaVu Sans Mono", kMonoFile), "t.txt"}, scratch);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(
      result.out.starts_with("t.txt:3: the code \"##\" is darker than \"..\" on line 2 (ink "))
      << result.out;
  EXPECT_TRUE(result.out.ends_with("%)\nt.txt: 4 levels; a conversion accepts it\n")) << result.out;
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2);
}

// From a pipe, which gives its bytes once, the findings and the verdict agree.
TEST(CliTableCheck, ReadsAPipeOnce) {
  if (DefaultCliBuild() == CliBuild::kWindows) GTEST_SKIP() << "/dev/stdin is Linux's";
  Scratch scratch;
  const std::string command = "cd '" + scratch.work().string() +
                              "' && printf '##\\n#\\n..\\n' | '" TONQUIL_CLI_PATH
                              "' table check /dev/stdin 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  // Reads until fread returns 0, at the end of the command's output.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, got);
  }
  // pclose returns a wait status, so WEXITSTATUS is needed to get the exit code.
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(out,
            "/dev/stdin:2: the line has 1 byte and a code needs 2 (grayscale.txt format error)\n"
            "/dev/stdin: a conversion refuses it: grayscale.txt format error\n");
}

// The range of --levels is one: what the help and the manual page say is what the parser takes,
// both ends included.
TEST(CliTableMake, LevelsRangeIsTheSameEverywhere) {
  Scratch scratch;
  // Finds the text in `before`, then an optional "(", then "N to M", and returns "N-M"; e.g. "from
  // 1 to 256" gives "1-256". When nothing matches, it fails an expectation and returns an empty
  // string.
  const auto range = [](const std::string& text, const std::string& before) {
    std::smatch found;
    const bool matched =
        std::regex_search(text, found, std::regex(before + "\\(?([0-9]+) to ([0-9]+)"));
    EXPECT_TRUE(matched) << before << " in " << text;
    return matched ? found[1].str() + "-" + found[2].str() : std::string();
  };
  const std::string help = RunCli({"--help"}, scratch).out;
  const std::string refused =
      RunCli({"table", "make", "--font", FontFile(kMonoFile), "--levels", "0"}, scratch).err;
  const std::string page = ReadBytes(TONQUIL_CLI_PAGE);
  const std::string parsed = range(refused, "from ");
  EXPECT_EQ(range(help, "table of N levels "), parsed);
  EXPECT_EQ(range(page, "writes, "), parsed);
  // A fatal check, so the endpoints below are tried only once the range is known.
  ASSERT_EQ(parsed, "1-256");
  // Both ends of the range must be accepted by `table make`.
  for (const char* levels : {"1", "256"}) {
    SCOPED_TRACE(levels);
    const CliResult made =
        RunCli({"table", "make", "--font", FontFile(kMonoFile), "--levels", levels}, scratch);
    EXPECT_EQ(made.exitCode, 0) << made.err;
  }
}

}  // namespace
}  // namespace tonquil::test
