#include "ui/busy_work.h"

#include <windows.h>

namespace tonquil {

BusyWait::BusyWait()
    : wake_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      cursorBefore_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}

BusyWait::~BusyWait() {
  SetCursor(static_cast<HCURSOR>(cursorBefore_));
  if (wake_ != nullptr) CloseHandle(wake_);
}

void BusyWait::Done() {
  done_ = true;
  if (wake_ != nullptr) SetEvent(wake_);
}

// Only paint messages are taken (and the messages other threads send, which every wait handles);
// input stays in the queue, in its order, for the loop that takes it next.
void BusyWait::PaintUntilDone() {
  if (wake_ == nullptr) return;
  HANDLE event = wake_;
  while (!done_) {
    if (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_PAINT) != WAIT_OBJECT_0 + 1) {
      break;
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) {
      DispatchMessageW(&message);
    }
  }
}

}  // namespace tonquil
