/*
 * Maps Linux error numbers to the run time's I/O codes by meaning, so they share IoErrorMessage's
 * texts.
 */
#include <cerrno>

#include "io_error.h"

namespace tonquil {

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
      // Unmapped values land at 1000 and above, where IoErrorMessage falls to its default and
      // prints the whole number.
      return kUnmappedErrnoBase + errnoValue;
  }
}

}  // namespace tonquil
