#include "cli/atomic_output.h"

#include "convert/fatal_errors.h"
#include "platform/io_error.h"
#include "platform/replace.h"

namespace tonquil {

void WriteOutputFile(const std::string& target,
                     const std::function<void(const std::string& fileName)>& write) {
  Replacement replacement(target);
  switch (replacement.kind()) {
    case TargetKind::kRefused:
      throw OutputOpenError(target);
    case TargetKind::kInPlace:
      write(target);
      return;
    case TargetKind::kRegular:
      if (!replacement.Hold()) throw OutputOpenError(target);
      break;
    case TargetKind::kNew:
      break;
  }
  if (!replacement.CreateTemporary()) throw OutputOpenError(target);
  try {
    write(replacement.temporaryName());
  } catch (const IoError& error) {
    throw IoError(error.code(), target);
  } catch (const OutputOpenError&) {
    throw OutputOpenError(target);
  }
  if (const int code = replacement.RenameOver(); code != 0) throw IoError(code, target);
}

}  // namespace tonquil
