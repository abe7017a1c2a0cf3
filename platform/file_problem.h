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

// Each system's answers, which the questions above ask in one order on both. A missing file
// they say as kMissing; for a file to be written that is its folder missing.
enum class PathKind { kNothing, kFolder, kOther };
struct PathLook {
  PathKind kind = PathKind::kNothing;
  FileProblem problem = FileProblem::kNone;  // what kept the system from looking, where it says
};
// What `path` names, links followed.
PathLook LookAtPath(const std::string& path);
// The folder that holds `fileName`, or would hold it.
std::string FolderOf(const std::string& fileName);
// Why a file that is no folder cannot be opened for reading.
FileProblem WhyNotOpenedForReading(const std::string& fileName);
// Why a file in an existing `folder` cannot be created or, where it `exists`, replaced.
FileProblem WhyNotReplaced(const std::string& fileName, const std::string& folder, bool exists);

}  // namespace tonquil
