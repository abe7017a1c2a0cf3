#include <windows.h>

#include "toolkit.h"

namespace tonquil {

void ReleaseMouseCapture() {
  if (GetCapture() != nullptr) ReleaseCapture();
}

// WM_QUIT is retrieved only once the thread's queue holds nothing else, so the events already
// waiting are still handled.
void StopEventLoop() { PostQuitMessage(0); }

}  // namespace tonquil
