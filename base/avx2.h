#pragma once

// The vector paths for x86-64: each is compiled for AVX2 whatever the build targets (a function
// attribute) and taken only where the processor has it, with the plain loop after it for the rest.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TONQUIL_AVX2 1

namespace tonquil {

inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace tonquil
#endif
