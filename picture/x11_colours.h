#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tonquil {

// The value ($RRGGBB) of an X11 colour name such as "light sky blue" or "Gray50", looked up as
// X11 does: letter case and spaces ignored. Nullopt for a name X11 does not define.
std::optional<std::uint32_t> X11Colour(std::string_view name);

}  // namespace tonquil
