/*
 * Tests the text reader and writer on every platform: lines far longer than the buffer, open
 * failures with each system's codes, writing in whole blocks, and truncation on open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/text_reader.h"
#include "convert/text_writer.h"
#include "platform/io_error.h"
#include "tests/support/test_files.h"

namespace tonquil {
namespace {

using test::ScratchDir;

// ReadLine returns the whole length, 300000, although the buffer holds 4096 bytes and only 2 are
// kept. The CR LF is consumed with the line, so the next read starts at "end", and AtEnd holds
// once that last line is read.
TEST(TextReader, ReportsTheFullLengthOfAnyLineButKeepsOnlyItsHead) {
  ScratchDir dir;
  const std::string path = dir.Path("t.txt");
  test::WriteFile(path, std::string(300000, 'q') + "\r\nend");
  TextReader reader(path, 4096);
  std::string head;
  EXPECT_EQ(reader.ReadLine(head, 2), 300000u);
  EXPECT_EQ(head, "qq");
  EXPECT_FALSE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(head, 10), 3u);
  EXPECT_EQ(head, "end");
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();
}

// Each system's own error numbers: a missing folder is 2 on POSIX (ENOENT) and 3 on Windows
// (ERROR_PATH_NOT_FOUND).
TEST(TextReader, OpenFailuresCarryTheSystemsCodes) {
  ScratchDir dir;
  // A directory opened as a file gives 5 on both systems. A 300-byte name component gives 3 on
  // POSIX.
  const struct {
    std::string path;
    int code;
  } cases[] = {
      {dir.Path("missing"), 2},
      {dir.path(), 5},
#ifdef _WIN32
      {dir.Path("no-such-folder/x"), 3},
      {"", 3},
#else
      {dir.Path("no-such-folder/x"), 2},
      {dir.Path(std::string(300, 'n')), 3},
#endif
  };
  for (const auto& c : cases) {
    try {
      TextReader reader(c.path);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), c.code) << c.path;
    }
  }
}

// One chunk more than a block is written, so before Close the file holds exactly kBlockSize bytes.
// The remainder and the CR LF reach it only at Close, which also releases the file.
TEST(TextWriter, HandsBytesOverInWholeBlocksAndTheRestAtClose) {
  ScratchDir dir;
  const std::string path = dir.Path("out.txt");
  TextWriter writer(path);
  const std::string chunk(1000, 'x');
  const std::size_t chunks = TextWriter::kBlockSize / chunk.size() + 1;
  for (std::size_t i = 0; i < chunks; ++i) writer.Write(chunk.data(), chunk.size());
  writer.WriteLineEnd();
  EXPECT_EQ(std::filesystem::file_size(path), TextWriter::kBlockSize);
  writer.Close();
  const std::string bytes = test::ReadFile(path);
  ASSERT_EQ(bytes.size(), chunks * chunk.size() + 2);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_TRUE(test::IsFree(path));
}

// A file held under a lock elsewhere is refused with 5 before anything is truncated, so its old
// text survives. Opened freely afterwards, the writer empties it, and "new" replaces the longer
// old contents.
TEST(TextWriter, EmptiesAnExistingFileButNeverOneHeldElsewhere) {
  ScratchDir dir;
  const std::string path = dir.Path("out.txt");
  test::WriteFile(path, "old contents that are longer");
  {
    test::HeldLock lock(path);
    try {
      TextWriter writer(path);
      ADD_FAILURE() << "opened a held file";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), 5);
    }
  }
  // Read once released: on Windows the holder's share mode keeps readers out too.
  EXPECT_EQ(test::ReadFile(path), "old contents that are longer");
  TextWriter writer(path);
  writer.Write("new", 3);
  writer.Close();
  EXPECT_EQ(test::ReadFile(path), "new");
}

}  // namespace
}  // namespace tonquil
