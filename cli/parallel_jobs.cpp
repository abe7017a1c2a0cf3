/*
 * Workers share one atomic counter and each claims the next index until it reaches count. The
 * caller works too, so threads minus one are started.
 */
#include "cli/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/thread_on_another_core.h"

namespace tonquil {

void RunInParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  // jobs below 1 counts as one, and there are never more threads than indices: jobs 4 with count 2
  // gives 2 threads, and count 0 runs inline.
  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), count);
  if (threads <= 1) {
    worker();
    return;
  }
  std::vector<std::thread> started;
  for (std::size_t t = 1; t < threads; ++t) started.push_back(StartThreadOnAnotherCore(worker));
  worker();
  for (std::thread& thread : started) thread.join();
}

}  // namespace tonquil
