#include "atomic_output.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "fatal_errors.h"
#include "io_error.h"

namespace tonquil {
namespace {

// The temporary file that a terminating signal must not leave behind; empty when there is none.
char gPendingTemporary[PATH_MAX];

extern "C" void RemovePendingTemporary(int signalNumber) {
  if (gPendingTemporary[0] != '\0') unlink(gPendingTemporary);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

constexpr int kCleanupSignals[] = {SIGHUP, SIGINT, SIGTERM};

void InstallCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signalNumber : kCleanupSignals) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;  // e.g. under nohup
    struct sigaction cleanup {};
    cleanup.sa_handler = RemovePendingTemporary;
    sigemptyset(&cleanup.sa_mask);
    sigaction(signalNumber, &cleanup, nullptr);
  }
}

// Holds the cleanup signals off while the pending name changes, so a handler never sees half.
class CleanupSignalsBlocked {
 public:
  CleanupSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signalNumber : kCleanupSignals) sigaddset(&blocked, signalNumber);
    sigprocmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~CleanupSignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
  CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Gives the new file `fd` the owner and group of `old` as far as we may, and returns the
// permission bits it is to get: a set-user-ID or set-group-ID bit only with its owner or group.
mode_t TakeOverOwner(int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    mode &= ~S_ISUID;
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~S_ISGID;
  }
  return mode;
}

// A new, empty file beside `path`, removed again unless renamed over `path`.
class TemporaryFile {
 public:
  // Leaves name() empty when no file could be created. With `old`, the file of `path` that is
  // replaced, the new file takes over its attributes; else it gets the mode of any new file.
  TemporaryFile(const std::string& path, const struct stat* old) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // ".NAME.XXXXXX" must stay a valid name even when NAME is as long as a name may be.
    constexpr std::size_t kSuffixLength = 6;
    base.resize(std::min(base.size(), std::size_t{NAME_MAX} - kSuffixLength - 2));
    if (folder.size() + base.size() + kSuffixLength + 2 >= sizeof gPendingTemporary) return;

    InstallCleanupHandlers();
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device randomSource;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = folder + "." + base + ".";
      for (std::size_t i = 0; i < kSuffixLength; ++i) candidate += kLetters[pick(randomSource)];
      CleanupSignalsBlocked blocked;
      // A new target gets 0666 like any new file, so the umask decides; a replacement starts
      // private until it has the old file's mode.
      const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                          old == nullptr ? 0666 : 0600);
      if (fd >= 0) {
        if (old != nullptr) mode_ = TakeOverOwner(fd, *old);
        close(fd);
        name_ = std::move(candidate);
        std::memcpy(gPendingTemporary, name_.c_str(), name_.size() + 1);
        return;
      }
      if (errno != EEXIST) return;
    }
  }

  ~TemporaryFile() {
    if (name_.empty()) return;
    CleanupSignalsBlocked blocked;
    unlink(name_.c_str());
    gPendingTemporary[0] = '\0';
  }

  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& name() const { return name_; }

  // Returns false with errno set when the rename fails; the file is then still removed later.
  bool RenameOver(const std::string& path) {
    // Only now: writing clears the set-ID bits of a file that is not root's. Where the mode
    // cannot be set the file stays 0600, never more open than the old one.
    if (mode_) chmod(name_.c_str(), *mode_);
    CleanupSignalsBlocked blocked;
    if (rename(name_.c_str(), path.c_str()) != 0) return false;
    name_.clear();
    gPendingTemporary[0] = '\0';
    return true;
  }

 private:
  std::string name_;
  std::optional<mode_t> mode_;  // the old file's, for a replacement
};

// An existing regular target is opened for writing, without truncating it, to check that it may
// be written and to hold off other writers while it is being replaced.
class TargetLock {
 public:
  explicit TargetLock(const std::string& path) {
    fd_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // As for every output, only a lock held elsewhere refuses it; no lock support is no refusal.
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~TargetLock() {
    if (fd_ >= 0) close(fd_);
  }
  TargetLock(const TargetLock&) = delete;
  TargetLock& operator=(const TargetLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct Destination {
  std::string path;  // the file to replace, links resolved
  bool replace = false;
  bool exists = false;
  struct stat info {};  // of the existing file
};

Destination Classify(const std::string& target) {
  Destination destination{target};
  struct stat& info = destination.info;
  if (lstat(target.c_str(), &info) != 0) {
    // A name the system refuses (too long, a file as a folder) would only fail at the rename,
    // after all the work; a missing folder fails when the temporary file is created.
    if (errno != ENOENT) throw OutputOpenError(target);
    destination.replace = true;
    return destination;
  }
  destination.exists = true;
  if (!S_ISLNK(info.st_mode)) {
    destination.replace = S_ISREG(info.st_mode);
    return destination;
  }

  char* resolved = realpath(target.c_str(), nullptr);
  if (resolved == nullptr) {
    destination.exists = false;  // dangling: opening it creates the file
    return destination;
  }
  std::string path(resolved);
  std::free(resolved);
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return destination;
  destination.path = std::move(path);
  destination.replace = true;
  return destination;
}

// In a sticky folder such as /tmp only the owner of a file or of the folder (or root) may
// rename over it; found now, not after the conversion.
bool FolderForbidsReplacing(const Destination& destination) {
  const std::size_t slash = destination.path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : destination.path.substr(0, slash + 1);
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return true;
  const uid_t self = geteuid();
  return (info.st_mode & S_ISVTX) != 0 && self != 0 && self != info.st_uid &&
         self != destination.info.st_uid;
}

}  // namespace

void WriteOutputFile(const std::string& target,
                     const std::function<void(const std::string& fileName)>& write) {
  const Destination destination = Classify(target);
  if (!destination.replace) {
    write(target);
    return;
  }

  std::optional<TargetLock> lock;
  if (destination.exists) {
    lock.emplace(destination.path);
    if (!lock->held() || FolderForbidsReplacing(destination)) throw OutputOpenError(target);
  }
  TemporaryFile temporary(destination.path, destination.exists ? &destination.info : nullptr);
  if (temporary.name().empty()) throw OutputOpenError(target);
  try {
    write(temporary.name());
  } catch (const IoError& error) {
    throw IoError(error.code(), target);
  } catch (const OutputOpenError&) {
    throw OutputOpenError(target);
  }
  if (!temporary.RenameOver(destination.path)) throw IoError(IoCodeFromErrno(errno), target);
}

}  // namespace tonquil
