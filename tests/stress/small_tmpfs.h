#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tonquil::stress {

// Runs `body` in a forked process with a tmpfs of `sizeKib` KiB mounted on `mountPoint`, in a
// mount namespace of its own (a user namespace too when not privileged), so nothing outside
// sees it and it vanishes with the process. Returns what `body` returned, or nullopt when this
// machine allows no such mount. Programs that `body` starts see the mount.
std::optional<std::string> RunWithSmallTmpfs(const std::string& mountPoint, int sizeKib,
                                             const std::function<std::string()>& body);

}  // namespace tonquil::stress
