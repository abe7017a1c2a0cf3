#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tonquil {

// Which file a name leads to: two names of one file, through links or otherwise, give equal
// identities. The device and inode on POSIX; the volume serial number and file ID on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `name` (UTF-8 on Windows) leads to, links followed; none when there is
// no such file or the system will not tell.
std::optional<FileIdentity> IdentityOf(const std::string& name);

}  // namespace tonquil
