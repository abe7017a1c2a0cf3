#include <windows.h>

#include "ui/toolkit.h"

namespace tonquil {
namespace {

bool stopping = false;

void Dispatch(MSG& message) {
  // Tab and Shift+Tab move the focus between the controls of the window that holds them.
  if (message.hwnd != nullptr) {
    HWND window = GetAncestor(message.hwnd, GA_ROOT);
    if (window != nullptr && (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0 &&
        IsDialogMessageW(window, &message)) {
      return;
    }
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

void ReleaseMouseCapture() {
  if (GetCapture() != nullptr) ReleaseCapture();
}

// Stopped by a flag of its own, not by WM_QUIT: the quit message would also end the loop of a
// box that a waiting event shows, and wine hands it out before input that is already waiting.
int RunEventLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    Dispatch(message);
    if (!stopping) continue;
    // The rest of the pass: whatever is waiting now, input included, is still handled.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT) {
      Dispatch(message);
    }
    return 0;
  }
  return static_cast<int>(message.wParam);
}

void StopEventLoop() {
  stopping = true;
  // Wakes the loop, should the request come from a message that the system sent while the loop
  // was waiting.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

}  // namespace tonquil
