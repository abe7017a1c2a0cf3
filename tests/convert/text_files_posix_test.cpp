// Files of the POSIX file layer: its error numbers, devices and standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "convert/gray_table.h"
#include "convert/text_reader.h"
#include "convert/text_writer.h"
#include "platform/io_error.h"
#include "tests/support/test_files.h"

namespace tonquil {
namespace {

using test::ScratchDir;

// A child forked while a file is open shares the open file, as any fork before exec does, and
// keeps it until it ends.
class ForkedChild {
 public:
  ForkedChild() {
    if (::pipe(pipe_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      char byte;
      ::close(pipe_[1]);
      while (::read(pipe_[0], &byte, 1) < 0) {
      }
      ::_exit(0);
    }
    ::close(pipe_[0]);
  }
  ~ForkedChild() {
    ::close(pipe_[1]);
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  int pipe_[2]{};
  pid_t pid_ = -1;
};

TEST(TextFiles, AreReleasedAtCloseWhileAForkedChildStillSharesThem) {
  ScratchDir dir;
  const std::string path = dir.Path("grayscale.txt");
  test::WriteFile(path, "ab\n");
  {
    TextReader reader(path);
    ForkedChild child;
    reader.Close();
    EXPECT_TRUE(test::IsFree(path)) << "reader";
  }
  {
    TextWriter writer(path);
    ForkedChild child;
    writer.Close();
    EXPECT_TRUE(test::IsFree(path)) << "writer";
  }
  {
    std::optional<TextReader> reader(std::in_place, path);
    ForkedChild child;
    reader.reset();  // the destructor's path, as after a table error
    EXPECT_TRUE(test::IsFree(path)) << "reader's destructor";
  }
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

TEST(LoadGrayTable, ReadErrorPassesThroughAsIoError) {
  // Reading this process's memory at offset 0 fails with EIO: a real failure after a good open.
  try {
    LoadGrayTable("/proc/self/mem");
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 1005);
  }
}

TEST(IoCodeFromErrno, MapsByMeaningAndNeverBorrowsAnotherCause) {
  const struct {
    int errnoValue;
    int code;
  } cases[] = {
      {ENOENT, 2},   {ENAMETOOLONG, 3}, {EMFILE, 4},  {ENFILE, 4},      {EACCES, 5},
      {EPERM, 5},    {EROFS, 5},        {EISDIR, 5},  {EWOULDBLOCK, 5}, {EBADF, 6},
      {ENOSPC, 101}, {EDQUOT, 101},     {EFBIG, 101},
  };
  for (const auto& c : cases) EXPECT_EQ(IoCodeFromErrno(c.errnoValue), c.code) << c.errnoValue;

  // EIO is 5 on Linux, the code of "Access denied": it must not read as that.
  EXPECT_EQ(IoErrorMessage(IoCodeFromErrno(EIO)), "Unknown Run-Time error : 1005");
}

}  // namespace
}  // namespace tonquil
