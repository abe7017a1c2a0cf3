// POSIX side of platform/replace.h.
#include "platform/replace.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/file_names.h"
#include "platform/io_error.h"
#include "platform/temporary_names.h"

namespace tonquil {
namespace {

// Every signal whose default action ends the process and that can reach it from outside or from
// a write: each would otherwise leave a named temporary file behind.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGTERM, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

// The named temporary files of the replacements under way, for a signal handler to remove: a
// slot's name is written before the slot is published, and a handler reads only published ones.
// More slots than --jobs allows replacements at once.
struct PendingTemporary {
  std::atomic<bool> taken{false};
  std::atomic<bool> published{false};
  char name[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
constexpr std::size_t kPendingSlots = 128;
PendingTemporary gPending[kPendingSlots];

// Threads inside a step that gives a temporary file a name or takes it away. A handler waits
// until none is, so no name appears after it has looked; a step that starts once the process is
// ending waits for the end instead.
std::atomic<int> gNamingSteps{0};
std::atomic<bool> gEnding{false};

extern "C" void RemovePendingTemporaries(int signalNumber) {
  gEnding.store(true);
  while (gNamingSteps.load() != 0) {
    const timespec pause{0, 100000};
    nanosleep(&pause, nullptr);
  }
  for (PendingTemporary& slot : gPending) {
    if (slot.published.load()) unlink(slot.name);
  }
  // Ended by the signal itself, so whoever waits for us still sees which one it was.
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void InstallEndingHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const int signalNumber : kEndingSignals) {
      struct sigaction current {};
      sigaction(signalNumber, nullptr, &current);
      // One ignored from the start (nohup, a SIGPIPE ignored by the caller) stays ignored.
      if (current.sa_handler != SIG_DFL) continue;
      struct sigaction cleanup {};
      cleanup.sa_handler = RemovePendingTemporaries;
      sigfillset(&cleanup.sa_mask);
      sigaction(signalNumber, &cleanup, nullptr);
    }
  });
}

// One step that makes, names, renames or removes a temporary file. The ending signals are held
// off in this thread meanwhile, so a handler never waits for the thread it interrupted.
class NamingStep {
 public:
  NamingStep() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signalNumber : kEndingSignals) sigaddset(&ending, signalNumber);
    pthread_sigmask(SIG_BLOCK, &ending, &previous_);
    gNamingSteps.fetch_add(1);
    if (gEnding.load()) {
      gNamingSteps.fetch_sub(1);
      for (;;) pause();  // a handler in another thread is about to end the process
    }
  }
  ~NamingStep() {
    gNamingSteps.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  NamingStep(const NamingStep&) = delete;
  NamingStep& operator=(const NamingStep&) = delete;

 private:
  sigset_t previous_;
};

PendingTemporary* TakePendingSlot() {
  for (PendingTemporary& slot : gPending) {
    bool free = false;
    if (slot.taken.compare_exchange_strong(free, true)) return &slot;
  }
  return nullptr;
}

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
// What a file system without unnamed files answers O_TMPFILE with (EISDIR: a kernel that knows
// no O_TMPFILE sees only O_DIRECTORY).
bool RefusesUnnamedFiles(int errnoValue) {
  return errnoValue == EOPNOTSUPP || errnoValue == EISDIR || errnoValue == EINVAL;
}

// Gives the unnamed file `fd` the name `name`: 0 or an errno value.
int LinkUnnamed(int fd, const std::string& name) {
  // Without CAP_DAC_READ_SEARCH the kernel refuses an empty path (ENOENT); /proc then does it.
  if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT) return errno;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void HoldOff(int fd) {
  // As for every output, only a lock held elsewhere could refuse it, and nobody else has it.
  flock(fd, LOCK_EX | LOCK_NB);
}

}  // namespace

struct Replacement::State {
  TargetKind kind = TargetKind::kNew;
  std::string path;                   // the file to replace, links followed
  struct stat old {};                 // of the existing file
  int hold = -1;                      // the target, open for writing
  int temporary = -1;                 // the new file
  PendingTemporary* named = nullptr;  // its name, where the file system gave it one at once
  std::optional<mode_t> mode;         // the old file's, for a replacement
  std::optional<TemporaryNames> names;

  std::string Folder() const {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
  }
  NativeFile Opened(int fd) {
    HoldOff(fd);
    if (kind == TargetKind::kRegular) mode = TakeOverOwner(fd, old);
    temporary = fd;
    return fd;
  }
  NativeFile CreateNamed();
  int LinkAndRename();
  int CloseAndRename();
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
  State& state = *state_;
  if (state.named != nullptr) {
    NamingStep step;
    if (state.temporary >= 0) CloseFile(state.temporary);
    unlink(state.named->name);
    state.named->published.store(false);
    state.named->taken.store(false);
  } else if (state.temporary >= 0) {
    CloseFile(state.temporary);  // an unnamed file goes with its last descriptor
  }
  if (state.hold >= 0) close(state.hold);
}

TargetKind Replacement::kind() const { return state_->kind; }

bool Replacement::Hold() {
  State& state = *state_;
  // Not through a link put there since the constructor looked.
  state.hold = open(state.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (state.hold < 0) return false;
  // As for every output, only a lock held elsewhere refuses it; no lock support is no refusal.
  if (flock(state.hold, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;

  // In a sticky folder such as /tmp only the owner of a file or of the folder (or root) may
  // rename over it: found now, not after the conversion.
  struct stat info {};
  if (stat(state.Folder().c_str(), &info) != 0) return false;
  const uid_t self = geteuid();
  return (info.st_mode & S_ISVTX) == 0 || self == 0 || self == info.st_uid ||
         self == state.old.st_uid;
}

NativeFile Replacement::CreateTemporary() {
  State& state = *state_;
  // Every temporary gets a name at the latest for its rename: one that cannot be made refuses the
  // target now, not after the conversion.
  state.names.emplace(state.path, NameLimits{PathSeparators(), NAME_MAX, PATH_MAX});
  if (!state.names->possible()) return kNoFile;
  InstallEndingHandlers();
  // A new target gets 0666 like any new file, so the umask decides; a replacement starts
  // private until it has the old file's mode.
  const mode_t mode = state.kind == TargetKind::kRegular ? 0600 : 0666;
  int fd;
  do {
    fd = open(state.Folder().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return state.Opened(fd);
  if (!RefusesUnnamedFiles(errno)) return kNoFile;
  return state.CreateNamed();
}

NativeFile Replacement::State::CreateNamed() {
  PendingTemporary* slot = TakePendingSlot();
  if (slot == nullptr) return kNoFile;
  const mode_t createMode = kind == TargetKind::kRegular ? 0600 : 0666;
  int fd = -1;
  const bool created = UseFreeName(*names, [&](const std::string& candidate) {
    NamingStep step;
    fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, createMode);
    if (fd < 0) return errno == EEXIST ? NameUse::kTaken : NameUse::kFailed;
    std::memcpy(slot->name, candidate.c_str(), candidate.size() + 1);
    slot->published.store(true);
    return NameUse::kDone;
  });
  if (!created) {
    slot->taken.store(false);
    return kNoFile;
  }
  named = slot;
  return Opened(fd);
}

int Replacement::RenameOver() {
  State& state = *state_;
  // Only now: writing clears the set-ID bits of a file that is not root's. Where the mode cannot
  // be set the file stays 0600, never more open than the old one.
  if (state.mode) fchmod(state.temporary, *state.mode);
  return state.named != nullptr ? state.CloseAndRename() : state.LinkAndRename();
}

// The unnamed file gets a temporary name only for as long as the rename takes: rename is what
// replaces the target atomically, and it needs a name to move.
int Replacement::State::LinkAndRename() {
  int code = IoCodeFromErrno(EEXIST);  // every name taken
  UseFreeName(*names, [&](const std::string& candidate) {
    NamingStep step;
    if (const int linked = LinkUnnamed(temporary, candidate); linked != 0) {
      if (linked == EEXIST) return NameUse::kTaken;
      code = IoCodeFromErrno(linked);
      return NameUse::kFailed;
    }
    // A file system that reports write errors only at close (NFS) fails here, before the rename.
    const int closed = CloseFile(temporary);
    temporary = -1;
    if (closed != 0) {
      unlink(candidate.c_str());
      code = kDiskFull;
      return NameUse::kFailed;
    }
    if (rename(candidate.c_str(), path.c_str()) != 0) {
      const int failed = errno;
      unlink(candidate.c_str());
      code = IoCodeFromErrno(failed);
      return NameUse::kFailed;
    }
    code = 0;
    return NameUse::kDone;
  });
  return code;
}

int Replacement::State::CloseAndRename() {
  NamingStep step;
  const int closed = CloseFile(temporary);
  temporary = -1;
  if (closed != 0) return kDiskFull;
  if (rename(named->name, path.c_str()) != 0) return IoCodeFromErrno(errno);
  named->published.store(false);
  named->taken.store(false);
  named = nullptr;
  return 0;
}

}  // namespace tonquil
