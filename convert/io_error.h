#pragma once

#include <stdexcept>
#include <string>

namespace tonquil {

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
// counterpart get kUnmappedErrnoBase + errno, which no entry of the message table uses.
int IoCodeFromErrno(int errnoValue);

// Maps a Windows error number (GetLastError) to its I/O error code: 19 to 31 become 150 to 162;
// 32, 145 and 183 become 5; every other number stays as it is.
int IoCodeFromWindowsError(unsigned long error);

inline constexpr int kIoDiskFull = 101;
inline constexpr int kUnmappedErrnoBase = 1000;

}  // namespace tonquil
