#pragma once

#include <array>
#include <cstdint>

namespace tonquil {

// The classic Mac OS standard colour tables ($RRGGBB) that 4- and 8-bit icons index.
const std::array<std::uint32_t, 16>& MacPalette16();
const std::array<std::uint32_t, 256>& MacPalette256();

}  // namespace tonquil
