// POSIX side of platform/replace.h.
#include "platform/replace.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/io_error.h"
#include "platform/temporary_names.h"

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

}  // namespace

struct Replacement::State {
  TargetKind kind = TargetKind::kNew;
  std::string path;    // the file to replace, links followed
  struct stat old {};  // of the existing file
  int hold = -1;       // the target, open for writing
  std::string temporary;
  std::optional<mode_t> mode;  // the old file's, for a replacement
};

Replacement::Replacement(const std::string& target) : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.path = target;
  if (lstat(target.c_str(), &state.old) != 0) {
    // A name the system refuses would only fail at the rename, after all the work; a missing
    // folder fails when the temporary file is created.
    state.kind = errno == ENOENT ? TargetKind::kNew : TargetKind::kRefused;
    return;
  }
  if (!S_ISLNK(state.old.st_mode)) {
    state.kind = S_ISREG(state.old.st_mode) ? TargetKind::kRegular : TargetKind::kInPlace;
    return;
  }
  // A link: the file it leads to is replaced, the link stays. One that leads nowhere is opened
  // as it is, which creates the file.
  state.kind = TargetKind::kInPlace;
  char* resolved = realpath(target.c_str(), nullptr);
  if (resolved == nullptr) return;
  std::string path(resolved);
  std::free(resolved);
  if (stat(path.c_str(), &state.old) != 0 || !S_ISREG(state.old.st_mode)) return;
  state.path = std::move(path);
  state.kind = TargetKind::kRegular;
}

Replacement::~Replacement() {
  if (!state_->temporary.empty()) {
    CleanupSignalsBlocked blocked;
    unlink(state_->temporary.c_str());
    gPendingTemporary[0] = '\0';
  }
  if (state_->hold >= 0) close(state_->hold);
}

TargetKind Replacement::kind() const { return state_->kind; }

const std::string& Replacement::temporaryName() const { return state_->temporary; }

bool Replacement::Hold() {
  State& state = *state_;
  state.hold = open(state.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (state.hold < 0) return false;
  // As for every output, only a lock held elsewhere refuses it; no lock support is no refusal.
  if (flock(state.hold, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;

  // In a sticky folder such as /tmp only the owner of a file or of the folder (or root) may
  // rename over it: found now, not after the conversion.
  const std::size_t slash = state.path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : state.path.substr(0, slash + 1);
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return false;
  const uid_t self = geteuid();
  return (info.st_mode & S_ISVTX) == 0 || self == 0 || self == info.st_uid ||
         self == state.old.st_uid;
}

bool Replacement::CreateTemporary() {
  State& state = *state_;
  const bool replacing = state.kind == TargetKind::kRegular;
  TemporaryNames names(state.path, NameLimits{"/", NAME_MAX, sizeof gPendingTemporary});
  if (!names.possible()) return false;
  InstallCleanupHandlers();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = names.Next();
    CleanupSignalsBlocked blocked;
    // A new target gets 0666 like any new file, so the umask decides; a replacement starts
    // private until it has the old file's mode.
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                        replacing ? 0600 : 0666);
    if (fd >= 0) {
      if (replacing) state.mode = TakeOverOwner(fd, state.old);
      close(fd);
      state.temporary = std::move(candidate);
      std::memcpy(gPendingTemporary, state.temporary.c_str(), state.temporary.size() + 1);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

int Replacement::RenameOver() {
  State& state = *state_;
  // Only now: writing clears the set-ID bits of a file that is not root's. Where the mode cannot
  // be set the file stays 0600, never more open than the old one.
  if (state.mode) chmod(state.temporary.c_str(), *state.mode);
  CleanupSignalsBlocked blocked;
  if (rename(state.temporary.c_str(), state.path.c_str()) != 0) return IoCodeFromErrno(errno);
  state.temporary.clear();
  gPendingTemporary[0] = '\0';
  return 0;
}

}  // namespace tonquil
