// Windows side of platform/file_problem.h.
#include "platform/file_problem.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace tonquil {
namespace {

// Turns the last error of a failed open into the problem it reports. An error not listed gives
// kNone, so the caller learns no specific reason.
FileProblem FromError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return FileProblem::kMissing;
    case ERROR_ACCESS_DENIED:
      return FileProblem::kPermissionDenied;
    case ERROR_WRITE_PROTECT:
      return FileProblem::kReadOnlyFileSystem;
    case ERROR_FILENAME_EXCED_RANGE:
      return FileProblem::kNameTooLong;
    default:
      return FileProblem::kNone;
  }
}

// kMissing where the name is none the system could hold.
FileProblem WhyNotOpened(const std::string& fileName, DWORD access) {
  std::wstring name;
  if (!WideFromUtf8(fileName, name)) return FileProblem::kMissing;
  // Every sharing allowed: a file held by another program is not this question's answer.
  const HANDLE handle =
      CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Both a file that opens and an error that FromError does not list give kNone.
  if (handle == INVALID_HANDLE_VALUE) return FromError(GetLastError());
  CloseHandle(handle);
  return FileProblem::kNone;
}

DWORD AttributesOf(const std::string& path) {
  std::wstring name;
  if (!WideFromUtf8(path, name)) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(name.c_str());
}

}  // namespace

PathLook LookAtPath(const std::string& path) {
  // A folder cannot be opened as a file: Windows says "access denied" for it, so it is asked
  // for by its attributes.
  const DWORD attributes = AttributesOf(path);
  // Attributes that cannot be read, which includes a name that is not whole UTF-8, give a
  // value-initialized PathLook.
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  return {(attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kOther};
}

// For example, "C:\out\a.txt" gives "C:\out", "\a.txt" keeps its root "\", "C:a.txt" gives "C:."
// (the current folder of drive C), and a bare "a.txt" gives ".".
std::string FolderOf(const std::string& fileName) {
  const std::size_t separator = fileName.find_last_of("/\\:");
  if (separator == std::string::npos) return ".";
  if (fileName[separator] == ':') return fileName.substr(0, separator + 1) + ".";
  return separator == 0 ? fileName.substr(0, 1) : fileName.substr(0, separator);
}

FileProblem WhyNotOpenedForReading(const std::string& fileName) {
  return WhyNotOpened(fileName, GENERIC_READ);
}

FileProblem WhyNotReplaced(const std::string& fileName, const std::string&, bool exists) {
  // A file that does not exist yet has nothing that could refuse its replacement.
  if (!exists) return FileProblem::kNone;
  const DWORD attributes = AttributesOf(fileName);
  // The read-only attribute alone counts as permission denied, without trying to open the file for
  // writing.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return FileProblem::kPermissionDenied;
  }
  return WhyNotOpened(fileName, GENERIC_WRITE);
}

FileProblem WhyStandardOutputFails() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  // A null handle and an invalid one both mean the process has no standard output at all.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return FileProblem::kClosed;
  // Only a pipe can lose its reader. PeekNamedPipe on a pipe whose reading end is gone fails with
  // ERROR_BROKEN_PIPE, or with ERROR_NO_DATA while the pipe is closing.
  if (GetFileType(handle) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) &&
        (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_NO_DATA)) {
      return FileProblem::kReaderGone;
    }
  }
  return FileProblem::kNone;
}

}  // namespace tonquil
