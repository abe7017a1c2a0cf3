// Files made to cost too much, or to lie about their size, and a table command short of memory:
// each is refused with its line (or converts, where the file is sound), in bounded memory, and
// never ends the program by a signal.
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr char kMonoFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A file as the build under test names it: tonquil-cli.exe sees the root folder as Z:.
std::string ForBuild(const fs::path& path) {
  return DefaultCliBuild() == CliBuild::kWindows ? "Z:" + path.string() : path.string();
}

// --- fonts ----------------------------------------------------------------------------------

struct FontMetrics {
  std::uint16_t unitsPerEm = 0;  // 0: as the font has them
  std::int16_t ascender = 0;
  std::int16_t descender = 0;
  std::uint16_t advance = 0;  // of every glyph
};

void PutBig16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

std::uint32_t Big32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// DejaVu Sans Mono with its em, line and advances changed in its head, hhea and hmtx tables, as a
// crafted font would claim them (FreeType does not check the tables' sums).
std::string FontClaiming(const FontMetrics& metrics) {
  std::string font = ReadBytes(kMonoFont);
  std::map<std::string, std::size_t> tables;
  const std::size_t count =
      static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    tables[font.substr(record, 4)] = Big32(font, record + 8);
  }
  const std::size_t head = tables.at("head");
  const std::size_t hhea = tables.at("hhea");
  const std::size_t hmtx = tables.at("hmtx");
  if (metrics.unitsPerEm != 0) PutBig16(font, head + 18, metrics.unitsPerEm);
  if (metrics.ascender != 0) PutBig16(font, hhea + 4, static_cast<std::uint16_t>(metrics.ascender));
  if (metrics.descender != 0) {
    PutBig16(font, hhea + 6, static_cast<std::uint16_t>(metrics.descender));
  }
  if (metrics.advance != 0) {
    const std::size_t advances = static_cast<unsigned char>(font[hhea + 34]) << 8 |
                                 static_cast<unsigned char>(font[hhea + 35]);
    for (std::size_t i = 0; i < advances; ++i) PutBig16(font, hmtx + 4 * i, metrics.advance);
  }
  return font;
}

TEST(CliCraftedInput, FontsClaimingAbsurdCellsAreRefused) {
  if (!fs::exists(kMonoFont)) GTEST_SKIP() << kMonoFont << " is missing (fonts-dejavu-core)";
  Scratch scratch;
  struct Case {
    const char* name;
    FontMetrics metrics;
    std::string error;  // empty: a table is made
  };
  const std::string cell = ": its cell is absurdly large (more than 8 ems a side)\n";
  const Case cases[] = {
      {"as it is", {}, ""},
      // 16 units an em: a line of 262,140 pixels and as wide an advance, whose product
      // overflows 32 bits.
      {"cell.ttf", {16, 32767, -32768, 65535}, cell},
      {"tall.ttf", {0, 32767, -32768, 0}, cell},
      {"wide.ttf", {0, 0, 0, 65535}, cell},
      // The cell is sound, but at 16 units an em every outline is 128 times its size.
      {"glyphs.ttf",
       {16, 100, -20, 100},
       ": its glyph of '!' is absurdly large (more than 8 ems from its origin)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool asItIs = c.error.empty();
    const fs::path font = asItIs ? fs::path(kMonoFont) : scratch / c.name;
    if (!asItIs) WriteBytes(font, FontClaiming(c.metrics));
    const CliResult result =
        RunCli({"table", "make", "--font", ForBuild(font), "--levels", "4"}, scratch);
    EXPECT_EQ(result.signal, 0);
    if (asItIs) {
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.err, "");
      EXPECT_NE(result.out.find("ink"), std::string::npos) << result.out;
    } else {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.err, "tonquil-cli: " + ForBuild(font) + c.error);
      EXPECT_EQ(result.out, "");
    }
  }
}

// The smallest address-space limit, in steps of 256 KiB, at which `--version` runs three times
// in a row: below it the program may fail before its own code starts.
rlim_t StartingLimit(CliSettings settings) {
  for (rlim_t limit = rlim_t{4} << 20; limit <= rlim_t{64} << 20; limit += rlim_t{256} << 10) {
    settings.addressSpaceLimit = limit;
    int runs = 0;
    while (runs < 3 && RunCli({"--version"}, settings).exitCode == 0) ++runs;
    if (runs == 3) return limit;
  }
  return 0;
}

// Short of memory, a table command works or fails with one line; it never aborts. Limits from a
// little above what the program needs to start, in steps, to where the command works.
TEST(CliCraftedInput, TableCommandsShortOfMemoryFailWithOneLine) {
  if (DefaultCliBuild() == CliBuild::kWindows) GTEST_SKIP() << "wine needs its address space";
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than allowed";
  if (!fs::exists(kMonoFont)) GTEST_SKIP() << kMonoFont << " is missing (fonts-dejavu-core)";
  Scratch scratch;
  std::string table;
  for (int i = 0; i < 256; ++i) table += std::string{char('A' + i / 16), char('a' + i % 16)} + "\n";
  WriteBytes(scratch / "t.txt", table);
  struct Case {
    std::vector<std::string> command;
    bool failsOnTheWay;  // needs enough memory beyond the start that some limit makes it fail
  };
  const Case cases[] = {
      {{"table", "make", "--font", kMonoFont, "--levels", "256"}, true},
      {{"table", "check", "--font", kMonoFont, "t.txt"}, false},
  };
  const rlim_t starting = StartingLimit(SettingsFor(scratch));
  ASSERT_NE(starting, 0u) << "--version never ran within 64 MiB";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[1]);
    const CliResult unlimited = RunCli(c.command, scratch);
    ASSERT_EQ(unlimited.exitCode, 0) << unlimited.err;
    CliSettings settings = SettingsFor(scratch);
    bool worked = false;
    int failures = 0;
    for (rlim_t limit = starting + (rlim_t{1} << 20); limit <= starting + (rlim_t{64} << 20);
         limit += rlim_t{256} << 10) {
      settings.addressSpaceLimit = limit;
      const CliResult result = RunCli(c.command, settings);
      SCOPED_TRACE(limit);
      ASSERT_EQ(result.signal, 0) << result.err;
      if (result.exitCode == 0) {
        // Not a table made of what FreeType could not draw for want of memory.
        EXPECT_EQ(result.out, unlimited.out);
        worked = true;
        break;
      }
      ++failures;
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
      EXPECT_TRUE(result.err.starts_with("tonquil-cli: ")) << result.err;
    }
    EXPECT_TRUE(worked) << "it never ran within 64 MiB more than --version";
    if (c.failsOnTheWay) {
      EXPECT_GT(failures, 0) << "no limit was tight enough to make it fail";
    }
  }
}

// --- XPM --------------------------------------------------------------------------------------

// `count` empty strings, after the start of an XPM3 file.
std::string EmptyStrings(std::string start, std::size_t count) {
  start.reserve(start.size() + 3 * count + 3);
  for (std::size_t i = 0; i < count; ++i) start += "\"\",";
  return start + "};\n";
}

TEST(CliCraftedInput, XpmStringsCostNoMemoryBeyondThePicture) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  const std::string header = "/* XPM */\nstatic char *x[] = {\n";
  const std::string picture = header + "\"3 1 2 1\",\n\"# c #000000\",\n\". c white\",\n\"#.#\",\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string art;  // empty: refused
  };
  const Case cases[] = {
      {"header-of-nothing.xpm", EmptyStrings(header, 3'000'000), ""},
      {"long-tail.xpm", EmptyStrings(picture, 10'000'000), "##  ##\r\n"},
      {"no-rows.xpm",
       EmptyStrings(header + "\"3 3000000 2 1\",\n\"# c #000000\",\n\". c white\",\n", 3'000'000),
       ""},
  };
  const CliResult start = RunCli({"--version"}, scratch);
  ASSERT_EQ(start.exitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(scratch / c.name, c.bytes);
    const CliResult result = RunCli({c.name}, scratch);
    if (c.art.empty()) {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.err, "tonquil-cli: " + std::string(c.name) + ": Unsupported image format\n");
    } else {
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.out, c.art);
    }
    // The file itself is read whole; beyond it, a few MiB.
    const long fileKiB = static_cast<long>(c.bytes.size() / 1024);
    EXPECT_LT(result.peakKiB - start.peakKiB, fileKiB + 16 * 1024);
  }
}

// --- BMP --------------------------------------------------------------------------------------

// The worked example as a 24-bit BMP whose file header claims `sizeField` bytes.
std::string BmpClaiming(const Scratch& scratch, std::uint32_t sizeField) {
  SavePicture(WorkedExamplePicture(), scratch / "sound.bmp");
  std::string bytes = ReadBytes(scratch / "sound.bmp");
  for (int i = 0; i < 4; ++i) bytes[2 + i] = static_cast<char>((sizeField >> (8 * i)) & 0xFF);
  return bytes;
}

// The bytes given to the CLI through a pipe, whose size nobody knows before its end.
CliResult RunFromPipe(const std::vector<std::string>& arguments, const Scratch& scratch,
                      const std::string& bytes) {
  FedInput input(scratch);
  CliSettings settings = SettingsFor(scratch);
  settings.standardInput = input.path();
  const pid_t child = StartCli(arguments, settings);
  input.Write(bytes);
  input.Close();
  return WaitForCli(child, settings);
}

TEST(CliCraftedInput, ABmpShorterThanItsSizeFieldIsRefusedFromAFileAndFromAPipe) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  struct Case {
    const char* name;
    std::uint32_t sizeField;  // 0: the file's own
    bool converts;
  };
  const std::uint32_t sound = static_cast<std::uint32_t>(BmpClaiming(scratch, 0).size());
  const Case cases[] = {
      {"sound.bmp", sound, true},
      {"says-nothing.bmp", 0, true},  // many writers leave it 0
      {"one-byte-more.bmp", sound + 1, false},
      {"says-1-gib.bmp", std::uint32_t{1} << 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = BmpClaiming(scratch, c.sizeField);
    WriteBytes(scratch / c.name, bytes);
    const CliResult fromFile = RunCli({c.name}, scratch);
    const CliResult fromPipe = RunFromPipe({"--format", "bmp", "-"}, scratch, bytes);
    for (const auto& [result, shownName] :
         {std::pair{fromFile, std::string(c.name)}, std::pair{fromPipe, "standard input"s}}) {
      SCOPED_TRACE(shownName);
      if (c.converts) {
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, kWorkedExampleText);
      } else {
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "tonquil-cli: " + shownName + ": Unsupported image format\n");
        EXPECT_EQ(result.out, "");
      }
    }
  }
}

}  // namespace
}  // namespace tonquil::test
