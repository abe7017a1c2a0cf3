#pragma once

#include <atomic>
#include <functional>

namespace tonquil {

// Runs `work` on a thread of its own while this, the window's thread, shows the busy cursor and
// repaints its windows as they need it; clicks, keys and close requests wait their turn, in
// their order. Returns when `work` has ended, and rethrows what it threw. `work` must not touch
// the windows.
void RunBusy(const std::function<void()>& work);

// The toolkit's part of RunBusy, one source per toolkit.
class BusyWait {
 public:
  // Shows the busy cursor.
  BusyWait();
  // Shows the cursor that was there before.
  ~BusyWait();
  BusyWait(const BusyWait&) = delete;
  BusyWait& operator=(const BusyWait&) = delete;

  // From any thread: the work has ended.
  void Done();
  // Handles paint requests alone until Done.
  void PaintUntilDone();

 private:
  std::atomic<bool> done_{false};
  // What Done wakes: the thread's event dispatcher on Qt, an event object on Windows.
  void* wake_ = nullptr;
  void* cursorBefore_ = nullptr;
};

}  // namespace tonquil
