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

// Opens a file for reading with no hold on it: others may read it meanwhile, as a picture is
// read. kNoFile when it cannot be opened.
NativeFile OpenForReading(const std::string& fileName) noexcept;

// Standard input, and standard output in binary where the system would otherwise translate line
// ends. Neither is ever closed by us.
NativeFile StandardInput() noexcept;
NativeFile StandardOutput() noexcept;

// One read of the system's, of up to `count` bytes: how many it gave, 0 at the end (a pipe whose
// writer has gone has ended), -1 on an error with its I/O code in `ioCode`.
std::int64_t ReadOnce(NativeFile file, void* bytes, std::int64_t count, int& ioCode) noexcept;

// Reads up to `count` bytes; returns 0 at the end of the file. Throws IoError naming `fileName`.
std::size_t ReadSome(NativeFile file, char* bytes, std::size_t count, const std::string& fileName);

// The size of a file on disk; -1 for a pipe or a device, which cannot tell.
std::int64_t FileSize(NativeFile file) noexcept;

// How far a file on disk has been read, for one handed over part-read; 0 where it cannot tell.
std::int64_t ReadPosition(NativeFile file) noexcept;

// Writes up to `count` bytes; returns how many the system took, 0 when it took none.
std::size_t WriteSome(NativeFile file, const char* bytes, std::size_t count) noexcept;

// Asks the system to start writing `length` bytes from `offset` to the disk now, without waiting
// for them. A file written in full and then renamed over another is otherwise written all at once
// at the rename (ext4 does so, to keep the replaced file's data safe). Does nothing where the
// system has no such request.
void StartWriting(NativeFile file, std::int64_t offset, std::int64_t length) noexcept;

// Releases the file and its hold on it; returns the I/O code of a failed close, 0 on success.
int CloseFile(NativeFile file) noexcept;

}  // namespace tonquil
