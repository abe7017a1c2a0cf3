/*
 * Writes an output file in place: it is opened unshared, filled by the caller's callback and
 * closed on every path, with I/O errors renamed to this file.
 */
#include "convert/output_file.h"

#include "convert/fatal_errors.h"
#include "platform/io_error.h"

namespace tonquil {

void WriteNaming(const std::string& fileName, NativeFile file,
                 const std::function<void(NativeFile file)>& write) {
  try {
    write(file);
  } catch (const IoError& error) {
    // Only the file name changes; the code is kept, and other exceptions pass untouched.
    throw IoError(error.code(), fileName);
  }
}

void WriteOutputInPlace(const std::string& fileName,
                        const std::function<void(NativeFile file)>& write) {
  NativeFile file = kNoFile;
  try {
    file = OpenUnshared(fileName, OpenFor::kWriting);
  } catch (const IoError&) {
    throw OutputOpenError(fileName);
  }
  try {
    WriteNaming(fileName, file, write);
  } catch (...) {
    // The close result is dropped, so the write's own error is the one that propagates.
    CloseFile(file);
    throw;
  }
  if (CloseFile(file) != 0) throw IoError(kDiskFull, fileName);
}

}  // namespace tonquil
