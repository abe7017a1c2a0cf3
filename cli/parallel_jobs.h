#pragma once

#include <cstddef>
#include <functional>

namespace tonquil {

// Calls `work` once for every index below `count`, on up to `jobs` threads, each taking the next
// index as soon as it is free; returns when all are done. `work` must not throw.
void RunInParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work);

}  // namespace tonquil
