/*
 * Tests LoadGrayTable, which reads a text file into GrayLevels, one line per gray level, level 0
 * first, each line supplying a two-byte code. Cases() lists file contents with their outcomes. The
 * parameterised test runs every case at several reader buffer sizes and checks each time that the
 * file was released. The other tests cover the fixed messages, files that cannot be opened, shared
 * opening, and tables kept by the fuzzer.
 */
#include "convert/gray_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/fatal_errors.h"
#include "platform/io_error.h"
#include "tests/support/test_files.h"

namespace tonquil {
namespace {

using test::ScratchDir;

enum class Outcome { kCodes, kFormatError, kTooMany };

struct TableCase {
  const char* name;
  std::string bytes;
  Outcome outcome;
  std::vector<std::string> codes;  // for kCodes
};

// Line i is 'A' + i % 26 followed by 'a' + i / 26, so all 256 lines differ: i = 27 gives "Bb".
std::string Lines(int count, const std::string& lineEnd) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::string{char('A' + i % 26), char('a' + i / 26)} + lineEnd;
  return text;
}

// The codes that Lines(count, ...) writes, in the same order, for comparing the result.
std::vector<std::string> CodesOf(int count) {
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) codes.push_back({char('A' + i % 26), char('a' + i / 26)});
  return codes;
}

std::vector<TableCase> Cases() {
  using namespace std::string_literals;
  const std::string lines256 = Lines(256, "\n");
  // The rules these cases pin down: LF, CR LF and a lone CR each end a line, but LF followed by CR
  // is two ends. Only a line's first two bytes count, and any byte may be one. A line shorter than
  // two bytes, empty ones included, is a format error. Ctrl-Z ends the text. A 257th line is too
  // many as soon as it begins, even when empty.
  return {
      {"one line", "ab", Outcome::kCodes, {"ab"}},
      {"lf", "ab\ncd\n", Outcome::kCodes, {"ab", "cd"}},
      {"cr lf", "ab\r\ncd\r\n", Outcome::kCodes, {"ab", "cd"}},
      {"lone cr", "ab\rcd", Outcome::kCodes, {"ab", "cd"}},
      {"mixed line ends", "ab\ncd\r\nef\rgh\n", Outcome::kCodes, {"ab", "cd", "ef", "gh"}},
      {"long line keeps its first two bytes",
       "xy" + std::string(100000, 'z') + "\nuv",
       Outcome::kCodes,
       {"xy", "uv"}},
      {"leading spaces are code bytes", "  .\n", Outcome::kCodes, {"  "}},
      {"tab and nul are code bytes", "\t\0\n"s, Outcome::kCodes, {"\t\0"s}},
      {"byte-order mark begins line 0", "\xEF\xBB\xBFxy\n", Outcome::kCodes, {"\xEF\xBB"}},
      {"ctrl-z ends the text", "ab\ncd\x1a\n\nx", Outcome::kCodes, {"ab", "cd"}},
      {"ctrl-z after a line end", "ab\n\x1a", Outcome::kCodes, {"ab"}},
      {"256 lines", lines256, Outcome::kCodes, CodesOf(256)},
      {"256 lines without last line end", lines256.substr(0, lines256.size() - 1), Outcome::kCodes,
       CodesOf(256)},
      {"256 lines then ctrl-z", lines256 + "\x1a" + lines256, Outcome::kCodes, CodesOf(256)},
      {"256 cr lf lines", Lines(256, "\r\n"), Outcome::kCodes, CodesOf(256)},
      {"empty file", "", Outcome::kFormatError, {}},
      {"ctrl-z first",
       "\x1a"
       "ab",
       Outcome::kFormatError,
       {}},
      {"one byte", "a", Outcome::kFormatError, {}},
      {"one byte then ctrl-z",
       "ab\nc\x1a"
       "def",
       Outcome::kFormatError,
       {}},
      {"empty middle line", "ab\n\ncd", Outcome::kFormatError, {}},
      {"ends in two line ends", "ab\ncd\n\n", Outcome::kFormatError, {}},
      {"begins with a line end", "\nab", Outcome::kFormatError, {}},
      {"lf cr is two line ends", "ab\n\rcd", Outcome::kFormatError, {}},
      {"short line before line 257",
       Lines(100, "\n") + "x\n" + Lines(200, "\n"),
       Outcome::kFormatError,
       {}},
      {"empty 257th line", lines256 + "\n", Outcome::kTooMany, {}},
      {"257 lines", Lines(257, "\n"), Outcome::kTooMany, {}},
      {"257th line refused before its content", lines256 + "x", Outcome::kTooMany, {}},
  };
}

// The parameter is the reader's buffer size.
class GrayTableCases : public ::testing::TestWithParam<std::size_t> {};

// Every case runs with tiny buffers too, so each line end and ctrl-z lands on a boundary.
TEST_P(GrayTableCases, ReadsEveryCaseTheSameWay) {
  const std::size_t bufferSize = GetParam();
  ScratchDir dir;
  const std::string path = dir.Path("grayscale.txt");
  for (const TableCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    test::WriteFile(path, c.bytes);
    switch (c.outcome) {
      case Outcome::kCodes: {
        // MaxLevel is the highest level index, one less than the number of lines.
        const GrayLevels levels = LoadGrayTable(path, bufferSize);
        ASSERT_EQ(levels.MaxLevel, static_cast<int>(c.codes.size()) - 1);
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
          const GrayCode& code = levels.GrayTable[i];
          EXPECT_EQ(code.length, 2);
          EXPECT_EQ(std::string(code.bytes.data(), 2), c.codes[i]) << "entry " << i;
        }
        break;
      }
      case Outcome::kFormatError:
        EXPECT_THROW(LoadGrayTable(path, bufferSize), GrayTableFormatError);
        break;
      case Outcome::kTooMany:
        EXPECT_THROW(LoadGrayTable(path, bufferSize), TooManyGrayLevelsError);
        break;
    }
    // Whether the load succeeded or threw, the table file must be closed afterwards.
    EXPECT_TRUE(test::IsFree(path)) << "the table file was left open";
  }
}

// Besides the small sizes, 65536 holds every case except the 100000-byte line in a single buffer.
INSTANTIATE_TEST_SUITE_P(BufferSizes, GrayTableCases, ::testing::Values(1, 2, 3, 7, 65536));

// Each text is fixed, whatever name is passed in, and the file name's capitals differ between
// them.
TEST(LoadGrayTable, MessagesAreTheFixedTexts) {
  EXPECT_STREQ(GrayTableOpenError("x").what(), "Grayscale.txt open error");
  EXPECT_STREQ(TooManyGrayLevelsError("x").what(), "Too much gray levels in grayscale.txt");
  EXPECT_STREQ(GrayTableFormatError("x").what(), "grayscale.txt format error");
}

// Three refusals: a missing file, a directory under the table's name, and a file held under a
// lock. Once the lock is released, the same file loads with one level.
TEST(LoadGrayTable, RefusesFilesThatCannotBeOpened) {
  ScratchDir dir;
  EXPECT_THROW(LoadGrayTable(dir.Path("missing.txt")), GrayTableOpenError);

  const std::string directory = dir.Path("grayscale.txt");
  ASSERT_TRUE(std::filesystem::create_directory(directory));
  EXPECT_THROW(LoadGrayTable(directory), GrayTableOpenError);

  const std::string held = dir.Path("held.txt");
  test::WriteFile(held, "ab\n");
  {
    test::HeldLock lock(held);
    EXPECT_THROW(LoadGrayTable(held), GrayTableOpenError);
  }
  EXPECT_EQ(LoadGrayTable(held).MaxLevel, 0);
}

// Shared readers let each other in; an unshared hold on either side still refuses the table.
TEST(LoadGrayTable, SharedReadersReadOneTableAtOnce) {
  ScratchDir dir;
  const std::string table = dir.Path("grayscale.txt");
  test::WriteFile(table, "ab\ncd\n");
  const auto loadShared = [&] {
    return LoadGrayTable(table, TextReader::kDefaultBufferSize, OpenFor::kReadingShared);
  };
  {
    // While a shared reader is open, a shared load gets in but a load in the default mode is
    // refused.
    TextReader otherReader(table, TextReader::kDefaultBufferSize, OpenFor::kReadingShared);
    EXPECT_EQ(loadShared().MaxLevel, 1);
    EXPECT_THROW(LoadGrayTable(table), GrayTableOpenError);
  }
  {
    test::HeldLock lock(table);
    EXPECT_THROW(loadShared(), GrayTableOpenError);
  }
  EXPECT_EQ(loadShared().MaxLevel, 1);
}

// Tables kept by the fuzzer: each one loads or is refused, whatever the buffer size.
TEST(LoadGrayTable, KeptDamagedTablesLoadOrFailCleanly) {
  // Every data file whose name starts "fuzz-table-" is loaded at three buffer sizes. A FatalError
  // counts as a refusal, while any other exception fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(TONQUIL_TEST_DATA_DIR)) {
    if (entry.path().filename().string().rfind("fuzz-table-", 0) != 0) continue;
    for (const std::size_t bufferSize : {1, 3, 65536}) {
      try {
        const GrayLevels levels = LoadGrayTable(entry.path().string(), bufferSize);
        // A table that loads must have at least level 0.
        EXPECT_GE(levels.MaxLevel, 0) << entry.path();
      } catch (const FatalError&) {
      }
    }
  }
}

}  // namespace
}  // namespace tonquil
