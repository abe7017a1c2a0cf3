#include "platform/thread_on_another_core.h"

#include <gtest/gtest.h>

#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace tonquil {
namespace {

TEST(ThreadOnAnotherCore, RunsItsWorkOnce) {
  std::vector<int> ran;
  std::thread thread = StartThreadOnAnotherCore([&] { ran.push_back(1); });
  thread.join();
  EXPECT_EQ(ran, std::vector<int>{1});
}

#ifdef __linux__
// The thread must be free to move afterwards, and a caller held to one core must still be served:
// under taskset -c 0, for one.
TEST(ThreadOnAnotherCore, EndsWithTheCoresOfItsCreator) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  for (const cpu_set_t* held : {&all, &one}) {
    ASSERT_EQ(sched_setaffinity(0, sizeof *held, held), 0);
    cpu_set_t seen;
    CPU_ZERO(&seen);
    std::thread thread =
        StartThreadOnAnotherCore([&] { ASSERT_EQ(sched_getaffinity(0, sizeof seen, &seen), 0); });
    thread.join();
    EXPECT_TRUE(CPU_EQUAL(&seen, held)) << CPU_COUNT(&seen) << " of " << CPU_COUNT(held);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}
#endif

}  // namespace
}  // namespace tonquil
