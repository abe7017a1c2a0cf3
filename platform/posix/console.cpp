// POSIX side of platform/console.h.
#include "platform/console.h"

#include <cstdio>

namespace tonquil {

// Both steps always run: a failed fputs still flushes, and the result is true only when both
// succeeded.
bool WriteStandardText(StandardStream stream, const std::string& text) {
  std::FILE* file = stream == StandardStream::kOutput ? stdout : stderr;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fflush(file) == 0 && written;
}

}  // namespace tonquil
