#pragma once

#include <string>

namespace tonquil {

// What the system says is in the way of a file, asked once an open or a write has failed, so
// that a message can name the cause rather than a fixed text.
enum class FileProblem {
  kNone,  // nothing the system can name: the fixed text stands
  kMissing,
  kFolderMissing,  // the folder that is to hold a new file
  kIsFolder,
  kPermissionDenied,
  kReadOnlyFileSystem,
  kNameTooLong,
  kClosed,      // standard output was closed when the program started
  kReaderGone,  // standard output is a pipe or socket that nobody reads any more
};

// Why `fileName` cannot be opened for reading; kNone when it can (its bytes are then at fault).
FileProblem WhyNotReadable(const std::string& fileName);

// Why `fileName` cannot be created or replaced; kNone when nothing in its way is known.
FileProblem WhyNotWritable(const std::string& fileName);

// Why standard output takes no more bytes; kNone when it looks open (a full disk, say).
FileProblem WhyStandardOutputFails();

}  // namespace tonquil
