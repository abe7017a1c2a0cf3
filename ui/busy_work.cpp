#include "ui/busy_work.h"

#include <exception>
#include <system_error>
#include <thread>

#include "platform/thread_on_another_core.h"

namespace tonquil {

void RunBusy(const std::function<void()>& work) {
  BusyWait wait;
  std::exception_ptr error;
  std::thread worker;
  try {
    worker = StartThreadOnAnotherCore([&] {
      try {
        work();
      } catch (...) {
        error = std::current_exception();
      }
      wait.Done();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the work runs here, and the window waits unpainted.
    work();
    return;
  }
  wait.PaintUntilDone();
  worker.join();
  if (error) std::rethrow_exception(error);
}

}  // namespace tonquil
