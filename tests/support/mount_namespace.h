#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace tonquil::test {

// Thrown by a body run in its own mount namespace when what it is for cannot be had on this
// machine (a mount refused, a tool missing): the run is then skipped, saying why.
class CannotRunHere : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MountPrivilege {
  kRoot,                 // a mount namespace needs root here
  kRootOrUserNamespace,  // without root, a user namespace too, in which this process is root
};

// Runs `body` in a forked process in a mount namespace of its own, its mounts made private, so
// that nothing it mounts is seen outside and all of it vanishes with the process; programs that
// `body` starts see its mounts. Returns what `body` returned ("exception: ..." when it threw), or
// nullopt with the reason in `skipped` where this machine gives no such namespace or `body`
// threw CannotRunHere. Throws when the process itself fails.
std::optional<std::string> RunInOwnMountNamespace(MountPrivilege privilege,
                                                  const std::function<std::string()>& body,
                                                  std::string& skipped);

}  // namespace tonquil::test
