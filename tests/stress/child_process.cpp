/*
 * Runs programs and functions in forked processes for the stress tests. RunningProgram starts a
 * program with standard output sent to a file and standard error piped back. LockHeldElsewhere
 * keeps a flock in a child until destroyed, and StartForked runs a function in a copy of this
 * process. Waits retry on EINTR, and the constructors and StartForked throw runtime_error when
 * pipe or fork fails.
 */
#include "tests/stress/child_process.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tonquil::stress {
namespace {

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

int Await(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return ExitCodeOf(status);
}

std::string ReadAll(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

RunningProgram::RunningProgram(const std::vector<std::string>& arguments,
                               const std::string& workingDirectory,
                               const std::string& standardOutput) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int out = open(standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err[1], STDERR_FILENO) < 0 ||
        chdir(workingDirectory.c_str()) != 0) {
      // 126 means output, standard error or the folder could not be set up; 127 below means execv
      // failed.
      _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Without closing the parent's write end, ReadAll in Wait would never see end of file.
  close(err[1]);
  errFd_ = err[0];
}

RunningProgram::~RunningProgram() {
  if (pid_ < 0) return;
  // Closing the read end first makes a program still writing to standard error get EPIPE or
  // SIGPIPE instead of blocking on a full pipe.
  close(errFd_);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

ProgramResult RunningProgram::Wait() {
  ProgramResult result;
  // Standard error is drained before waiting, since a program blocked on a full pipe would never
  // exit.
  result.err = ReadAll(errFd_);
  close(errFd_);
  result.exitCode = Await(pid_);
  pid_ = -1;
  return result;
}

ProgramResult RunProgram(const std::vector<std::string>& arguments,
                         const std::string& workingDirectory, const std::string& standardOutput) {
  return RunningProgram(arguments, workingDirectory, standardOutput).Wait();
}

pid_t StartForked(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int code = 125;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  return pid;
}

int WaitForked(pid_t pid) { return Await(pid); }

LockHeldElsewhere::LockHeldElsewhere(const std::string& path, Kind kind) {
  int ready[2];
  int release[2];
  if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(ready[0]);
    close(release[1]);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || flock(fd, kind == Kind::kShared ? LOCK_SH : LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "L", 1) != 1) _exit(1);
    char ignored;
    // read returns 0 once the parent closes releaseFd_; the child then exits and its flock goes
    // with its descriptor.
    while (read(release[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  releaseFd_ = release[1];
  char signal = 0;
  const bool locked = read(ready[0], &signal, 1) == 1;
  close(ready[0]);
  if (!locked) {
    // The destructor does not run when a constructor throws, so the child is released and reaped
    // here.
    close(releaseFd_);
    Await(pid_);
    throw std::runtime_error("the other process could not lock " + path);
  }
}

LockHeldElsewhere::~LockHeldElsewhere() {
  close(releaseFd_);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tonquil::stress
