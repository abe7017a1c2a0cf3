// Windows side of platform/thread_on_another_core.h: the thread is left where Windows puts it.
#include "platform/thread_on_another_core.h"

#include <utility>

namespace tonquil {

std::thread StartThreadOnAnotherCore(std::function<void()> body) {
  return std::thread(std::move(body));
}

}  // namespace tonquil
