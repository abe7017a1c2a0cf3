/*
 * Checks, against fixed tables, the text each I/O error code gives through IoErrorMessage and
 * through what() of an IoError made with that code, and the code IoCodeFromWindowsError returns
 * for each Windows error number.
 */
#include "platform/io_error.h"

#include <gtest/gtest.h>

namespace tonquil {
namespace {

// Codes without their own text get "Unknown Run-Time error : " and the number padded to at least
// three digits: 7 gives 007, while 1005 keeps all four.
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

TEST(IoCodeFromWindowsError, MapsExactlyAsTheWindowsRunTimeDoes) {
  const struct {
    unsigned long error;
    int code;
  } cases[] = {
      {2, 2},     {3, 3},    {4, 4},     {5, 5},     {6, 6},   {18, 18},   {19, 150},
      {21, 152},  {29, 160}, {31, 162},  {32, 5},    {33, 33}, {112, 112}, {123, 123},
      {144, 144}, {145, 5},  {146, 146}, {182, 182}, {183, 5}, {184, 184}, {206, 206},
  };
  // Most numbers pass through unchanged; in this table 19, 21, 29 and 31 come back 131 higher, and
  // 32, 145 and 183 all become 5.
  for (const auto& c : cases) EXPECT_EQ(IoCodeFromWindowsError(c.error), c.code) << c.error;
  // The disk-full number of a failed open is not a short write: it keeps its own number.
  EXPECT_EQ(IoErrorMessage(IoCodeFromWindowsError(112)), "Unknown Run-Time error : 112");
  EXPECT_EQ(IoErrorMessage(IoCodeFromWindowsError(32)), "Access denied");
}

}  // namespace
}  // namespace tonquil
