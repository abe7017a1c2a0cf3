// Windows side of platform/console.h.
#include "platform/console.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace tonquil {

bool WriteStandardText(StandardStream stream, const std::string& text) {
  HANDLE handle =
      GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  std::wstring wide;
  DWORD done = 0;
  // A console gets UTF-16 through WriteConsoleW, so its code page cannot change the characters. A
  // handle that is not a console, or text that is not whole UTF-8, goes out below as raw bytes.
  if (GetConsoleMode(handle, &mode) && WideFromUtf8(text, wide)) {
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr) != 0;
  }
  // WriteFile may write fewer bytes than asked, so the loop goes on from `done`; a zero count
  // fails instead of looping forever.
  for (std::size_t at = 0; at < text.size(); at += done) {
    if (!WriteFile(handle, text.data() + at, static_cast<DWORD>(text.size() - at), &done,
                   nullptr) ||
        done == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace tonquil
