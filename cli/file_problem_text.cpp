/*
 * Turns a FileProblem into one fixed English phrase, the same on every system; kNone hands back
 * the caller's fixedText.
 */
#include "cli/file_problem_text.h"

namespace tonquil {

const char* FileProblemText(FileProblem problem, const char* fixedText) {
  switch (problem) {
    case FileProblem::kNone:
      return fixedText;
    case FileProblem::kMissing:
      return "No such file";
    case FileProblem::kFolderMissing:
      return "No such folder";
    case FileProblem::kIsFolder:
      return "Is a folder";
    case FileProblem::kPermissionDenied:
      return "Permission denied";
    case FileProblem::kReadOnlyFileSystem:
      return "Read-only file system";
    case FileProblem::kNameTooLong:
      return "File name too long";
    case FileProblem::kClosed:
      return "Closed";
    case FileProblem::kReaderGone:
      return "Nobody reads it any more (broken pipe)";
  }
  // A value outside the listed cases, such as one cast from an integer, falls back on fixedText as
  // kNone does.
  return fixedText;
}

}  // namespace tonquil
