/*
 * Gives each I/O error code its fixed text and maps Windows error numbers onto these codes.
 * IoError carries a code, that code's text as its exception message, and the file concerned.
 */
#include "platform/io_error.h"

#include <cstdio>

namespace tonquil {
namespace {

struct IoErrorText {
  int code;
  const char* text;
};

// Kept as the program has always shown them.
constexpr IoErrorText kIoErrorTexts[] = {
    {kFileNotFound, "File not found"},
    {kInvalidFilename, "Invalid filename"},
    {kTooManyOpenFiles, "Too many open files"},
    {kAccessDenied, "Access denied"},
    {kInvalidFileHandle, "Invalid file handle"},
    {kReadPastEndOfFile, "Read past end of file"},
    {kDiskFull, "Disk Full"},
    {kFileNotAssigned, "File not assigned"},
    {kFileNotOpen, "File not open"},
    {kFileNotOpenForOutput, "File not open for output"},
    {kInvalidInput, "Invalid input"},
};

}  // namespace

IoError::IoError(int code, std::string fileName)
    : std::runtime_error(IoErrorMessage(code)), code_(code), fileName_(std::move(fileName)) {}

std::string IoErrorMessage(int code) {
  // A linear search of the eleven entries; a code with no entry falls through to the numbered
  // text.
  for (const IoErrorText& entry : kIoErrorTexts) {
    if (entry.code == code) return entry.text;
  }
  char text[48];
  // %3.3d pads to at least three digits but never cuts, so 1005 stays four digits, and 48 bytes
  // hold any int.
  std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", code);
  return text;
}

int IoCodeFromWindowsError(unsigned long error) {
  if (error >= 19 && error <= 31) return static_cast<int>(error) + 131;
  if (error == 32 || error == 145 || error == 183) return kAccessDenied;
  // Any other number passes through unchanged, so 2 comes out equal to kFileNotFound.
  return static_cast<int>(error);
}

}  // namespace tonquil
