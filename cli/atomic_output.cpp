#include "cli/atomic_output.h"

#include "convert/fatal_errors.h"
#include "platform/io_error.h"
#include "platform/replace.h"

namespace tonquil {
namespace {

// Runs `write` on `file`, its errors naming `target`.
void WriteNaming(const std::string& target, NativeFile file,
                 const std::function<void(NativeFile file)>& write) {
  try {
    write(file);
  } catch (const IoError& error) {
    throw IoError(error.code(), target);
  }
}

// A device or a FIFO: written as it is, and closed on every path.
void WriteInPlace(const std::string& target, const std::function<void(NativeFile file)>& write) {
  NativeFile file = kNoFile;
  try {
    file = OpenUnshared(target, OpenFor::kWriting);
  } catch (const IoError&) {
    throw OutputOpenError(target);
  }
  try {
    WriteNaming(target, file, write);
  } catch (...) {
    CloseFile(file);
    throw;
  }
  if (CloseFile(file) != 0) throw IoError(kDiskFull, target);
}

}  // namespace

void WriteOutputFile(const std::string& target, const std::function<void(NativeFile file)>& write) {
  Replacement replacement(target);
  switch (replacement.kind()) {
    case TargetKind::kRefused:
      throw OutputOpenError(target);
    case TargetKind::kInPlace:
      WriteInPlace(target, write);
      return;
    case TargetKind::kRegular:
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
