/*
 * Each input that leads to an existing file is mapped by its identity, then the outputs are
 * checked in order against that map, and the first one that matches returns the complaint.
 */
#include "cli/output_over_input.h"

#include <map>

#include "platform/file_identity.h"

namespace tonquil {

std::optional<std::string> OutputOverInput(std::span<const std::string> outputs,
                                           std::span<const ReadFile> inputs) {
  std::map<FileIdentity, const ReadFile*> read;
  for (const ReadFile& input : inputs) {
    if (const std::optional<FileIdentity> identity = IdentityOf(input.name)) {
      // emplace keeps the first input for an identity, so two names of one file report the earlier
      // role.
      read.emplace(*identity, &input);
    }
  }
  // With no existing input nothing can collide, so outputs go unexamined.
  if (read.empty()) return std::nullopt;
  for (const std::string& output : outputs) {
    const std::optional<FileIdentity> identity = IdentityOf(output);
    if (!identity) continue;
    if (const auto found = read.find(*identity); found != read.end()) {
      return output + ": is the same file as " + found->second->role + " " + found->second->name +
             "; choose another output";
    }
  }
  return std::nullopt;
}

}  // namespace tonquil
