// POSIX side of platform/terminal.h.
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tonquil {

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

int TerminalColumns() {
  winsize size{};
  // The call fails on a file or a pipe and returns 0; a terminal that reports no width also leaves
  // 0.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace tonquil
