/*
 * Mounts a tmpfs of a given size, in KiB, on a path inside a child process with a private mount
 * namespace, then runs the caller's body there and passes its result back. A refused mount becomes
 * a skip.
 */
#include "tests/stress/small_tmpfs.h"

#include <sys/mount.h>

#include "tests/support/mount_namespace.h"

namespace tonquil::stress {

std::optional<std::string> RunWithSmallTmpfs(const std::string& mountPoint, int sizeKib,
                                             const std::function<std::string()>& body) {
  // Receives the reason when a run is skipped, but only nullopt reaches the caller.
  std::string skipped;
  return test::RunInOwnMountNamespace(
      test::MountPrivilege::kRootOrUserNamespace,
      [&] {
        // For example, a sizeKib of 64 gives the options "size=64k".
        const std::string options = "size=" + std::to_string(sizeKib) + "k";
        if (mount("tonquil-stress", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
          throw test::CannotRunHere("no tmpfs can be mounted here");
        }
        return body();
      },
      skipped);
}

}  // namespace tonquil::stress
