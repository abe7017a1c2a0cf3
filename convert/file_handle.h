#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tonquil {

// kReadingShared lets other shared readers in at the same time and still keeps writers and
// unshared openers out.
enum class OpenFor { kReading, kReadingShared, kWriting };

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// Opens a file without sharing: on Windows with share mode 0; on POSIX an exclusive,
// non-blocking lock taken right after opening makes a regular file that another process holds an
// open failure (a shared lock or FILE_SHARE_READ for kReadingShared). Opening for writing creates
// the file or, once it is ours, empties it (only a regular file: a device is written as it is).
// Directories are refused. Returns the file or throws IoError.
NativeFile OpenUnshared(const std::string& fileName, OpenFor mode);

// Standard output, in binary where the system would otherwise translate line ends.
NativeFile StandardOutput() noexcept;

// Reads up to `count` bytes; returns 0 at the end of the file. Throws IoError naming `fileName`.
std::size_t ReadSome(NativeFile file, char* bytes, std::size_t count, const std::string& fileName);

// Writes up to `count` bytes; returns how many the system took, 0 when it took none.
std::size_t WriteSome(NativeFile file, const char* bytes, std::size_t count) noexcept;

// Releases the file and its hold on it; returns the I/O code of a failed close, 0 on success.
int CloseFile(NativeFile file) noexcept;

}  // namespace tonquil
