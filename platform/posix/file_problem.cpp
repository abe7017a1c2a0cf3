// POSIX side of platform/file_problem.h.
#include "platform/file_problem.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace tonquil {
namespace {

// Names only the errno values a message can put into words; any other, EIO or ENOSPC say, gives
// kNone so the fixed text stands.
FileProblem FromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT:
    // ENOTDIR means a file stands where a folder part of the path should be, which is reported as
    // missing.
    case ENOTDIR:
      return FileProblem::kMissing;
    case EISDIR:
      return FileProblem::kIsFolder;
    case EACCES:
    case EPERM:
      return FileProblem::kPermissionDenied;
    case EROFS:
      return FileProblem::kReadOnlyFileSystem;
    case ENAMETOOLONG:
      return FileProblem::kNameTooLong;
    default:
      return FileProblem::kNone;
  }
}

}  // namespace

PathLook LookAtPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return {S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kOther};
  }
  // A plain missing name is kNothing with no problem; other stat errors, such as EACCES on a
  // folder on the way, are named.
  if (errno == ENOENT) return {};
  return {PathKind::kNothing, FromErrno(errno)};
}

std::string FolderOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  // A bare name lies in the current folder and "/photo.png" in the root; "a/b/c" gives "a/b".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

FileProblem WhyNotOpenedForReading(const std::string& fileName) {
  // O_NONBLOCK keeps this probe from hanging on a FIFO without a writer; a successful open means
  // opening is not what fails.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return FromErrno(errno);
  ::close(fd);
  return FileProblem::kNone;
}

FileProblem WhyNotReplaced(const std::string& fileName, const std::string& folder, bool exists) {
  struct statvfs volume {};
  // A failed statvfs skips this check rather than answering; the access calls below still run.
  if (::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) {
    return FileProblem::kReadOnlyFileSystem;
  }
  if (exists && ::access(fileName.c_str(), W_OK) != 0) return FromErrno(errno);
  // A file is written beside the target and renamed over it: the folder must take that.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return FromErrno(errno);
  // In a sticky folder only the file's owner, the folder's or root may rename over it.
  struct stat target {};
  struct stat folderInfo {};
  const uid_t self = ::geteuid();
  if (exists && ::stat(fileName.c_str(), &target) == 0 &&
      ::stat(folder.c_str(), &folderInfo) == 0 && (folderInfo.st_mode & S_ISVTX) != 0 &&
      self != 0 && self != folderInfo.st_uid && self != target.st_uid) {
    return FileProblem::kPermissionDenied;
  }
  return FileProblem::kNone;
}

FileProblem WhyStandardOutputFails() {
  // A descriptor closed at the start holds an O_PATH placeholder (platform/standard_descriptors.h).
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  // O_PATH in the status flags marks the placeholder; an fcntl error means the descriptor is not
  // open at all.
  if (flags < 0 || (flags & O_PATH) != 0) return FileProblem::kClosed;
  struct stat info {};
  if (::fstat(STDOUT_FILENO, &info) != 0) return FileProblem::kClosed;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    // A zero timeout only samples the state; POLLERR or POLLHUP means the reading end has gone.
    if (::poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0) {
      return FileProblem::kReaderGone;
    }
  }
  return FileProblem::kNone;
}

}  // namespace tonquil
