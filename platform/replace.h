#pragma once

#include <memory>
#include <string>

#include "platform/file_handle.h"

namespace tonquil {

// What an output name is before anything is written to it.
enum class TargetKind {
  kRefused,  // a name the system refuses (too long, a file used as a folder)
  kNew,      // nothing of that name yet
  kRegular,  // a regular file, links followed: replaced as a whole
  kInPlace,  // a device, a FIFO or a link that leads nowhere: written as it is
};

// One replacement of an output file by a new file written beside it and renamed over it: the
// steps below, in their order. Whatever is left when it goes (the new file, a hold on the
// target) is undone then.
//
// The new file has no name while it is written wherever the system allows it (O_TMPFILE on
// Linux; on Windows it is marked to go when its handle closes), so that no ending of the
// process leaves it behind. Elsewhere it is ".NAME.XXXXXX", which a signal that ends the
// process removes first.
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
  // Creates the new, empty file in the target's folder and returns it open for writing and held;
  // kNoFile when none can be made. It takes over the old file's owner and group where we may set
  // them. The file stays ours: the caller writes it and never closes it.
  NativeFile CreateTemporary();
  // Gives the written file the old file's mode, closes it and puts it in the target's place.
  // Returns 0, or the I/O code of the failure.
  int RenameOver();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tonquil
