/*
 * Builds I/O errors, each carrying its code, the fixed text that code maps to and the file it
 * concerns. Windows error numbers are first mapped into the same codes.
 */
#include "io_error.h"

#include <cstdio>

namespace tonquil {

IoError::IoError(int code, std::string fileName)
    : std::runtime_error(IoErrorMessage(code)), code_(code), fileName_(std::move(fileName)) {}

std::string IoErrorMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "Access denied";
    case 6:
      return "Invalid file handle";
    case 100:
      return "Read past end of file";
    case 101:
      return "Disk Full";
    case 102:
      return "File not assigned";
    case 103:
      return "File not open";
    case 105:
      return "File not open for output";
    case 106:
      return "Invalid input";
    default: {
      char text[48];
      // %3.3d pads to at least three digits, so 7 prints as 007; wider codes print in full.
      std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", code);
      return text;
    }
  }
}

int IoCodeFromWindowsError(unsigned long error) {
  // 19 becomes 150 and 31 becomes 162. Numbers outside the listed cases pass through unchanged.
  if (error >= 19 && error <= 31) return static_cast<int>(error) + 131;
  if (error == 32 || error == 145 || error == 183) return 5;
  return static_cast<int>(error);
}

}  // namespace tonquil
