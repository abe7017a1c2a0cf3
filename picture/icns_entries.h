#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tonquil {

// The ICNS file that a decoder should be handed: of `file`, only the entries that hold an image
// or a mask of a known type, each complete. Entries of other types (tables of contents, version,
// names, selected and dark-mode variants, ...) are left out, so a decoder never guesses at them.
// Nullopt when the file is damaged: no file header, an entry claiming more bytes than the file
// holds, a classic image shorter than its type needs, or packed planes that do not cover every
// pixel (Qt leaves missing pixels unset).
std::optional<std::vector<std::uint8_t>> IcnsImageEntries(std::span<const std::uint8_t> file);

}  // namespace tonquil
