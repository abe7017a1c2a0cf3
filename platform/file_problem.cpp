/*
 * Answers why a file cannot be read or written by asking the system-side questions in a fixed
 * order. It checks the path itself, then, for writing, the folder that holds it, then whether the
 * file could be replaced there. Any kMissing found while writing is reported as kFolderMissing.
 */
#include "platform/file_problem.h"

namespace tonquil {
namespace {

FileProblem ForWriting(FileProblem problem) {
  return problem == FileProblem::kMissing ? FileProblem::kFolderMissing : problem;
}

}  // namespace

FileProblem WhyNotReadable(const std::string& fileName) {
  // A folder is no file to read, whatever opening it would say.
  if (LookAtPath(fileName).kind == PathKind::kFolder) return FileProblem::kIsFolder;
  return WhyNotOpenedForReading(fileName);
}

FileProblem WhyNotWritable(const std::string& fileName) {
  const PathLook target = LookAtPath(fileName);
  if (target.problem != FileProblem::kNone) return ForWriting(target.problem);
  if (target.kind == PathKind::kFolder) return FileProblem::kIsFolder;
  const std::string folder = FolderOf(fileName);
  const PathLook holder = LookAtPath(folder);
  if (holder.problem != FileProblem::kNone) return ForWriting(holder.problem);
  // A holder that exists but is no folder, as in "notes.txt/out.png", also counts as a missing
  // folder.
  if (holder.kind != PathKind::kFolder) return FileProblem::kFolderMissing;
  return ForWriting(WhyNotReplaced(fileName, folder, target.kind != PathKind::kNothing));
}

}  // namespace tonquil
