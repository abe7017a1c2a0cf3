/*
 * Chooses how `target` is written from the kind Replacement reports: a refused name throws before
 * `write` runs, a device or FIFO is written in place, and a regular or new target is filled
 * through a temporary file that is renamed over it only after WriteNaming returns.
 */
#include "cli/atomic_output.h"

#include "convert/fatal_errors.h"
#include "convert/output_file.h"
#include "platform/io_error.h"
#include "platform/replace.h"

namespace tonquil {

void WriteOutputFile(const std::string& target, const std::function<void(NativeFile file)>& write) {
  Replacement replacement(target);
  switch (replacement.kind()) {
    case TargetKind::kRefused:
      throw OutputOpenError(target);
    case TargetKind::kInPlace:
      // A device or a FIFO: written as it is.
      WriteOutputInPlace(target, write);
      return;
    case TargetKind::kRegular:
      // An existing regular file must be held first; if the hold fails, the target is refused
      // before any writing.
      if (!replacement.Hold()) throw OutputOpenError(target);
      break;
    case TargetKind::kNew:
      break;
  }
  const NativeFile file = replacement.CreateTemporary();
  if (file == kNoFile) throw OutputOpenError(target);
  WriteNaming(target, file, write);
  if (const int code = replacement.RenameOver(); code != 0) throw IoError(code, target);
}

}  // namespace tonquil
