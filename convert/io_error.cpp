#include "io_error.h"

#include <cerrno>
#include <cstdio>

namespace tonquil {

IoError::IoError(int code, std::string fileName)
    : std::runtime_error(IoErrorMessage(code)), code_(code), fileName_(std::move(fileName)) {}

std::string IoErrorMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "Access denied";
    case 6:
      return "Invalid file handle";
    case 100:
      return "Read past end of file";
    case 101:
      return "Disk Full";
    case 102:
      return "File not assigned";
    case 103:
      return "File not open";
    case 105:
      return "File not open for output";
    case 106:
      return "Invalid input";
    default: {
      char text[48];
      std::snprintf(text, sizeof text, "Unknown Run-Time error : %3.3d", code);
      return text;
    }
  }
}

int IoCodeFromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
      return 2;
    case ENAMETOOLONG:
    case ENOTDIR:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EWOULDBLOCK:  // a lock held by another process
    case ETXTBSY:
    case EBUSY:
      return 5;
    case EBADF:
      return 6;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kIoDiskFull;
    default:
      return kUnmappedErrnoBase + errnoValue;
  }
}

}  // namespace tonquil
