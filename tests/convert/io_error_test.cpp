/*
 * Tests the mapping from system error numbers to the program's I/O error codes, and the fixed
 * message each code carries.
 */
#include "io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tonquil {
namespace {

TEST(IoErrorMessage, GivesTheFixedTextOfEachCode) {
  const struct {
    int code;
    const char* message;
  } cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "Access denied"},
      {6, "Invalid file handle"},
      {100, "Read past end of file"},
      {101, "Disk Full"},
      {102, "File not assigned"},
      {103, "File not open"},
      {105, "File not open for output"},
      {106, "Invalid input"},
      {7, "Unknown Run-Time error : 007"},
      {15, "Unknown Run-Time error : 015"},
      {104, "Unknown Run-Time error : 104"},
      {112, "Unknown Run-Time error : 112"},
      {1005, "Unknown Run-Time error : 1005"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IoErrorMessage(c.code), c.message) << "code " << c.code;
    EXPECT_STREQ(IoError(c.code, "f").what(), c.message) << "code " << c.code;
  }
}

// Several errno values share a code by meaning: both open-file limits give 4, refusals for
// permission, read-only, directory or blocking give 5, and lack of space, quota or size limit give
// 101.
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
