/*
 * Runs a function in a forked child that first enters a mount namespace of its own, with its
 * mounts private. If root is not enough, it falls back to a new user namespace as well when
 * allowed. The child sends one message through a pipe, tagged R for a result or S for a skip, and
 * then exits. The parent reads until end of file, waits for the child, and throws if the child
 * exited badly or sent nothing. Otherwise it returns the result or records the skip.
 */
#include "tests/support/mount_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tonquil::test {
namespace {

// What the process sends back starts with one of these.
constexpr char kReport = 'R';
constexpr char kSkipped = 'S';

// A single write must take the whole text, and a short write counts as failure.
bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return done;
}

// Empty when entered, else why not.
std::string EnterOwnMountNamespace(MountPrivilege privilege) {
  // Without privilege, unsharing only the mount namespace fails. kRootOrUserNamespace then retries
  // together with a new user namespace.
  if (unshare(CLONE_NEWNS) != 0) {
    if (privilege == MountPrivilege::kRoot) return "no mount namespace of our own (not root)";
    // The ids are read before the user namespace is entered, because until its maps are written
    // getuid and getgid there return the overflow ids.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // setgroups has to be denied before an unprivileged process may write gid_map. The maps make
    // the caller's own uid and gid root inside the namespace.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
        !WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return "no mount namespace of our own (neither root nor a user namespace)";
    }
  }
  // Without this a shared root would carry the mounts out to everyone.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return "the mounts cannot be made private";
  }
  return {};
}

// Partial writes are continued and interrupted ones retried. _exit leaves without running the
// destructors and exit handlers copied from the parent. Status 1 reports a failed write.
[[noreturn]] void SendAndExit(int channel, const std::string& message) {
  std::size_t done = 0;
  while (done < message.size()) {
    const ssize_t wrote = write(channel, message.data() + done, message.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) _exit(1);
    done += static_cast<std::size_t>(wrote);
  }
  _exit(0);
}

}  // namespace

std::optional<std::string> RunInOwnMountNamespace(MountPrivilege privilege,
                                                  const std::function<std::string()>& body,
                                                  std::string& skipped) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(channel[0]);
    const std::string notEntered = EnterOwnMountNamespace(privilege);
    // The message starts with its tag character, followed by the text.
    if (!notEntered.empty()) SendAndExit(channel[1], kSkipped + notEntered);
    try {
      // The body's result is sent tagged as a report. CannotRunHere becomes a skip, and any other
      // std::exception a report starting "exception: ".
      SendAndExit(channel[1], kReport + body());
    } catch (const CannotRunHere& reason) {
      SendAndExit(channel[1], kSkipped + std::string(reason.what()));
    } catch (const std::exception& error) {
      SendAndExit(channel[1], kReport + std::string("exception: ") + error.what());
    }
  }
  // The parent closes its copy of the write end so that reading ends at end of file once the child
  // has exited.
  close(channel[1]);
  std::string message;
  char chunk[4096];
  // Reading goes on until end of file or an error other than EINTR, so messages of any length are
  // collected.
  for (;;) {
    const ssize_t got = read(channel[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    message.append(chunk, static_cast<std::size_t>(got));
  }
  close(channel[0]);
  int status = 0;
  // The wait is retried on EINTR so the child is always reaped and its status read.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A signal, a non-zero exit or an empty message means the child failed, even if part of a
  // message arrived.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.empty()) {
    throw std::runtime_error("the process in its own mount namespace failed");
  }
  if (message[0] == kSkipped) {
    skipped = message.substr(1);
    return std::nullopt;
  }
  return message.substr(1);
}

}  // namespace tonquil::test
