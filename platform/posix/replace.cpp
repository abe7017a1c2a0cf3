// POSIX side of platform/replace.h.
#include "platform/replace.h"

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
#include <deque>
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

// The kernel's protected_symlinks rule, kept whatever its sysctl says and for root too: in a
// sticky folder that everyone may write, such as /tmp, a link is followed only when it belongs to
// the caller or to the folder's owner. Someone else's /tmp/art.txt leading to ~/.bashrc must not
// make us replace ~/.bashrc.
bool MayFollow(const struct stat& link, const struct stat& folder) {
  const bool everyonesFolder = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return !everyonesFolder || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// As Linux counts them.
constexpr int kMostLinksFollowed = 40;

enum class NameEnd { kFound, kMissing, kRefused };

struct ResolvedName {
  NameEnd end = NameEnd::kRefused;
  std::string path;  // free of links; for kMissing, from the first part that does not exist
  bool throughLink = false;
};

std::deque<std::string> PartsOf(const std::string& name) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    std::string part = name.substr(start, slash - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = slash + 1;
  }
  return parts;
}

std::string Joined(const std::string& folder, const std::string& part) {
  if (folder.empty()) return part;
  return folder.back() == '/' ? folder + part : folder + "/" + part;
}

// The folder above `folder`, a name free of links: its last part goes, unless that is "..".
std::string ParentOf(const std::string& folder) {
  if (folder.empty()) return "..";
  if (folder == "/") return folder;
  const std::size_t slash = folder.rfind('/');
  const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (last == "..") return folder + "/..";
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : folder.substr(0, slash);
}

// Follows the links of `name` part by part, as MayFollow allows: a link in a folder part or at
// the end, and a link to a link. Each part is looked at with lstat under a folder already free
// of links, so the system itself follows none on the way, whatever its sysctl.
ResolvedName ResolveLinks(const std::string& name) {
  ResolvedName result;
  std::string path = name.front() == '/' ? "/" : "";
  std::deque<std::string> rest = PartsOf(name);
  int linksFollowed = 0;
  while (!rest.empty()) {
    const std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == "..") {
      path = ParentOf(path);
      continue;
    }
    std::string next = Joined(path, part);
    struct stat info {};
    if (lstat(next.c_str(), &info) != 0) {
      if (errno != ENOENT) return result;  // a name the system refuses
      for (const std::string& missing : rest) next = Joined(next, missing);
      result.end = NameEnd::kMissing;
      result.path = std::move(next);
      return result;
    }
    if (!S_ISLNK(info.st_mode)) {
      if (!rest.empty() && !S_ISDIR(info.st_mode)) return result;  // a file used as a folder
      path = std::move(next);
      continue;
    }
    struct stat folder {};
    if (++linksFollowed > kMostLinksFollowed ||
        stat(path.empty() ? "." : path.c_str(), &folder) != 0 || !MayFollow(info, folder)) {
      return result;
    }
    char target[PATH_MAX];
    const ssize_t length = readlink(next.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return result;
    const std::string leadsTo(target, static_cast<std::size_t>(length));
    if (leadsTo.front() == '/') path = "/";
    std::deque<std::string> parts = PartsOf(leadsTo);
    rest.insert(rest.begin(), parts.begin(), parts.end());
    result.throughLink = true;
  }
  result.end = NameEnd::kFound;
  result.path = path.empty() ? "." : path;
  return result;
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
  // A name ending in '/' names a folder, never a file to write.
  if (target.empty() || target.back() == '/') {
    state.kind = TargetKind::kRefused;
    return;
  }
  const ResolvedName resolved = ResolveLinks(target);
  switch (resolved.end) {
    case NameEnd::kRefused:
      state.kind = TargetKind::kRefused;
      return;
    case NameEnd::kMissing:
      // A missing folder fails when the temporary file is created. A link that leads nowhere is
      // opened as it is, which creates the file.
      state.kind = resolved.throughLink ? TargetKind::kInPlace : TargetKind::kNew;
      state.path = resolved.path;
      return;
    case NameEnd::kFound:
      break;
  }
  // The file itself: a link here again means it was swapped meanwhile.
  if (lstat(resolved.path.c_str(), &state.old) != 0 || S_ISLNK(state.old.st_mode)) {
    state.kind = TargetKind::kRefused;
    return;
  }
  // Through links, the file they lead to is replaced and the links stay.
  state.kind = S_ISREG(state.old.st_mode) ? TargetKind::kRegular : TargetKind::kInPlace;
  state.path = resolved.path;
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
  // Not through a link put there since the constructor looked.
  state.hold = open(state.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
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
