#pragma once

#include <functional>
#include <thread>

namespace tonquil {

// Starts `body` on a new thread, first placed on another core than the caller's where the process
// may use several; afterwards the thread may run on any of the caller's cores.
std::thread StartThreadOnAnotherCore(std::function<void()> body);

}  // namespace tonquil
