#pragma once

#include <memory>
#include <string>

namespace tonquil {

// What an output name is before anything is written to it.
enum class TargetKind {
  kRefused,  // a name the system refuses (too long, a file used as a folder)
  kNew,      // nothing of that name yet
  kRegular,  // a regular file, links followed: replaced as a whole
  kInPlace,  // a device, a FIFO or a link that leads nowhere: written as it is
};

// One replacement of an output file by a new file written beside it and renamed over it: the
// steps below, in their order. Whatever is left when it goes (a temporary file, a hold on the
// target) is undone then.
class Replacement {
 public:
  explicit Replacement(const std::string& target);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  TargetKind kind() const;
  // For a regular target: opens it for writing without emptying it, which proves it may be
  // written, and holds it against other writers until the rename. False when it cannot be held,
  // or when its folder forbids replacing it.
  bool Hold();
  // Creates the new, empty file beside the target, named by TemporaryNames; false when none can
  // be made. It takes over the old file's owner and group where we may set them.
  bool CreateTemporary();
  // The temporary file's name, UTF-8.
  const std::string& temporaryName() const;
  // Gives the written temporary file the old file's mode and renames it over the target. Returns
  // 0, or the I/O code of the failure.
  int RenameOver();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tonquil
