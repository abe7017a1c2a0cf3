#pragma once

#include <functional>
#include <string>

#include "platform/file_handle.h"

namespace tonquil {

// Writes the output file `fileName` where it is, through `write`, which fills the file it is
// handed (open for writing and held without sharing; emptied, unless it is a device) without
// closing it. Throws OutputOpenError, before `write` is called, when the file cannot be opened or
// another program holds it; IoError naming the file when a write or the close fails. The file is
// closed on every path.
void WriteOutputInPlace(const std::string& fileName,
                        const std::function<void(NativeFile file)>& write);

// Runs `write` on `file`, its I/O errors naming `fileName`.
void WriteNaming(const std::string& fileName, NativeFile file,
                 const std::function<void(NativeFile file)>& write);

}  // namespace tonquil
