#pragma once

#include <stdexcept>
#include <string>

namespace tonquil {

// The I/O error codes, with their texts in IoErrorMessage.
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFilename = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidFileHandle = 6;
inline constexpr int kReadPastEndOfFile = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotAssigned = 102;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kFileNotOpenForOutput = 105;
inline constexpr int kInvalidInput = 106;
// Linux error numbers with no counterpart are reported from here on, clear of every code above.
inline constexpr int kUnmappedErrnoBase = 1000;

// The run time's I/O error: every failed text-file operation throws it.
class IoError : public std::runtime_error {
 public:
  IoError(int code, std::string fileName);

  int code() const noexcept { return code_; }
  // The file the failed operation was about; empty for standard output.
  const std::string& fileName() const noexcept { return fileName_; }

 private:
  int code_;
  std::string fileName_;
};

// The fixed text of an I/O error code, e.g. 101 -> "Disk Full", 7 -> "Unknown Run-Time error :
// 007".
std::string IoErrorMessage(int code);

// POSIX only. Maps a Linux error number to an I/O error code by meaning. Numbers with no
// counterpart get kUnmappedErrnoBase + errno.
int IoCodeFromErrno(int errnoValue);

// Maps a Windows error number (GetLastError) to its I/O error code: 19 to 31 become 150 to 162;
// 32, 145 and 183 become 5; every other number stays as it is.
int IoCodeFromWindowsError(unsigned long error);

}  // namespace tonquil
