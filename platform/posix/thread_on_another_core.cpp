// POSIX side of platform/thread_on_another_core.h.
#include "platform/thread_on_another_core.h"

#include <atomic>
#include <memory>
#include <utility>

#ifdef __linux__
#include <pthread.h>
#include <sched.h>
#endif

namespace tonquil {

// Linux queues a new thread on its creator's core. On the virtual machines this was measured on,
// it moved it to an idle core only 20 ms and more later, and the two threads took turns on one
// core meanwhile. Moving it as it starts costs two system calls.
std::thread StartThreadOnAnotherCore(std::function<void()> body) {
#ifdef __linux__
  cpu_set_t allowed;
  const int here = sched_getcpu();
  if (here >= 0 && sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
      CPU_COUNT(&allowed) >= 2 && CPU_ISSET(here, &allowed)) {
    cpu_set_t elsewhere = allowed;
    CPU_CLR(here, &elsewhere);
    // The thread gives its cores back only once it has been moved.
    const auto placed = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([placed, allowed, body = std::move(body)] {
      placed->wait(false);
      pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
      body();
    });
    pthread_setaffinity_np(thread.native_handle(), sizeof elsewhere, &elsewhere);
    *placed = true;
    placed->notify_one();
    return thread;
  }
#endif
  return std::thread(std::move(body));
}

}  // namespace tonquil
