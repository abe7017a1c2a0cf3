// Windows side of platform/file_problem.h.
#include "platform/file_problem.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace tonquil {
namespace {

FileProblem FromError(DWORD error, bool forWriting) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return forWriting ? FileProblem::kFolderMissing : FileProblem::kMissing;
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

bool IsFolder(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring FolderOf(const std::wstring& name) {
  const std::size_t separator = name.find_last_of(L"/\\:");
  if (separator == std::wstring::npos) return L".";
  if (name[separator] == L':') return name.substr(0, separator + 1) + L".";
  return separator == 0 ? name.substr(0, 1) : name.substr(0, separator);
}

}  // namespace

FileProblem WhyNotReadable(const std::string& fileName) {
  std::wstring name;
  if (!WideFromUtf8(fileName, name)) return FileProblem::kMissing;
  // A folder cannot be opened as a file: Windows says "access denied" for it.
  if (IsFolder(name)) return FileProblem::kIsFolder;
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FromError(GetLastError(), false);
  CloseHandle(handle);
  return FileProblem::kNone;
}

FileProblem WhyNotWritable(const std::string& fileName) {
  std::wstring name;
  if (!WideFromUtf8(fileName, name)) return FileProblem::kNone;
  if (IsFolder(name)) return FileProblem::kIsFolder;
  const std::wstring folder = FolderOf(name);
  if (!IsFolder(folder)) return FileProblem::kFolderMissing;
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return FileProblem::kPermissionDenied;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // Every sharing allowed: a file held by another program is not this question's answer.
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FromError(GetLastError(), true);
    CloseHandle(handle);
  }
  return FileProblem::kNone;
}

FileProblem WhyStandardOutputFails() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return FileProblem::kClosed;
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
