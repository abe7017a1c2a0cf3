#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace tonquil::stress {

struct ProgramResult {
  int exitCode = -1;  // -1 when a signal ended it
  std::string err;
};

// A program running in its own process: standard output goes to a file, standard error is kept.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                 const std::string& standardOutput = "/dev/null");
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  ProgramResult Wait();

 private:
  pid_t pid_ = -1;
  int errFd_ = -1;
};

ProgramResult RunProgram(const std::vector<std::string>& arguments,
                         const std::string& workingDirectory,
                         const std::string& standardOutput = "/dev/null");

// Runs `body` in a forked copy of this process and returns its exit code (-1 after a signal).
// The copy never returns into the test: it leaves with _exit(body()).
pid_t StartForked(const std::function<int()>& body);
int WaitForked(pid_t pid);

// Holds a flock on a file from another process, as another program that has the file open would,
// until destroyed: exclusive, or shared as another reader of the table.
class LockHeldElsewhere {
 public:
  enum class Kind { kExclusive, kShared };
  explicit LockHeldElsewhere(const std::string& path, Kind kind = Kind::kExclusive);
  ~LockHeldElsewhere();
  LockHeldElsewhere(const LockHeldElsewhere&) = delete;
  LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;

 private:
  pid_t pid_ = -1;
  int releaseFd_ = -1;
};

}  // namespace tonquil::stress
