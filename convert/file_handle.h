#pragma once

#include <string>

namespace tonquil {

enum class OpenFor { kReading, kWriting };

// Opens a file without sharing: an exclusive, non-blocking lock taken right after opening makes
// a regular file that another process holds an open failure. Opening for writing creates the file
// or, once it is locked, empties it (only a regular file: a device is written as it is).
// Directories are refused. Returns the descriptor or throws IoError.
int OpenUnshared(const std::string& fileName, OpenFor mode);

// Closes a descriptor; returns the errno of a failed close, 0 on success.
int CloseDescriptor(int fd) noexcept;

}  // namespace tonquil
