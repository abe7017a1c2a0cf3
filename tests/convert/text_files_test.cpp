#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "io_error.h"
#include "test_files.h"
#include "text_reader.h"
#include "text_writer.h"

namespace tonquil {
namespace {

using test::ScratchDir;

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

TEST(TextReader, OpenFailuresCarryTheirCodes) {
  ScratchDir dir;
  const struct {
    std::string path;
    int code;
  } cases[] = {
      {dir.Path("missing"), 2},
      {dir.Path("no-such-folder/x"), 2},
      {dir.path(), 5},
      {dir.Path(std::string(300, 'n')), 3},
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

TEST(TextWriter, HandsBytesOverInWholeBlocksAndTheRestAtClose) {
  ScratchDir dir;
  const std::string path = dir.Path("out.txt");
  TextWriter writer(path);
  const std::string chunk(1000, 'x');
  const std::size_t chunks = TextWriter::kBlockSize / chunk.size() + 1;
  for (std::size_t i = 0; i < chunks; ++i) writer.Write(chunk.data(), chunk.size());
  writer.WriteLineEnd();
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, static_cast<off_t>(TextWriter::kBlockSize));
  writer.Close();
  const std::string bytes = test::ReadFile(path);
  ASSERT_EQ(bytes.size(), chunks * chunk.size() + 2);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_TRUE(test::IsFree(path));
}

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
    EXPECT_EQ(test::ReadFile(path), "old contents that are longer");
  }
  TextWriter writer(path);
  writer.Write("new", 3);
  writer.Close();
  EXPECT_EQ(test::ReadFile(path), "new");
}

TEST(TextWriter, AFullDeviceIsDiskFullAndTheFileIsClosed) {
  TextWriter writer("/dev/full");
  writer.Write("abc", 3);
  try {
    writer.Close();
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 101);
    EXPECT_STREQ(error.what(), "Disk Full");
  }
  EXPECT_NO_THROW(writer.Close());  // already closed: nothing left to hand over
}

TEST(TextWriter, AnEmptyNameWritesToStandardOutputAndLeavesItOpen) {
  ScratchDir dir;
  const std::string path = dir.Path("stdout.txt");
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  std::FILE* capture = std::fopen(path.c_str(), "wb");
  ASSERT_NE(capture, nullptr);
  ::dup2(::fileno(capture), STDOUT_FILENO);
  {
    TextWriter writer("");
    writer.Write("ab", 2);
    writer.WriteLineEnd();
    writer.Close();
  }
  const bool stillOpen = ::write(STDOUT_FILENO, "!", 1) == 1;
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::fclose(capture);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(test::ReadFile(path), "ab\r\n!");
}

TEST(TextWriter, ClosedStandardOutputIsDiskFull) {
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::close(STDOUT_FILENO);
  int code = 0;
  {
    TextWriter writer("");
    writer.Write("ab", 2);
    try {
      writer.Close();
    } catch (const IoError& error) {
      code = error.code();
    }
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_EQ(code, 101);
}

TEST(TextWriter, DevicesAreSharedEvenWhenSomebodyLocksThem) {
  test::HeldLock lock("/dev/null");
  TextWriter writer("/dev/null");
  writer.Write("ab", 2);
  EXPECT_NO_THROW(writer.Close());
}

}  // namespace
}  // namespace tonquil
