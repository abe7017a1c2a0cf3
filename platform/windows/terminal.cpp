// Windows side of platform/terminal.h.
#include "platform/terminal.h"

#include <windows.h>

namespace tonquil {

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 0;
  // The window's width, not the buffer's, which may be far wider.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace tonquil
