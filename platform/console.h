#pragma once

#include <string>

namespace tonquil {

enum class StandardStream { kOutput, kError };

// Writes UTF-8 text to standard output or standard error; false when it did not all get there.
// A Windows console is given UTF-16, so that names outside its code page show; a file or a pipe
// gets the UTF-8 bytes, as on Linux.
bool WriteStandardText(StandardStream stream, const std::string& text);

}  // namespace tonquil
