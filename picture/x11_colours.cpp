/*
 * Finds the RGB value of an X11 colour name by folding the name into the table's key form and
 * binary-searching the name-sorted table.
 */
#include "picture/x11_colours.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace tonquil {
namespace {

struct NamedColour {
  std::string_view name;  // lower case, no spaces
  std::uint32_t rgb;
};

// Generated from X11's rgb.txt by make_x11_colour_table.py, sorted by name.
constexpr NamedColour kColours[] = {
#include "picture/x11_colour_table.inc"
};

}  // namespace

std::optional<std::uint32_t> X11Colour(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ') continue;
    // Only ASCII letters are folded; every other character is kept as it is.
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const auto* found = std::lower_bound(
      std::begin(kColours), std::end(kColours), key,
      [](const NamedColour& colour, const std::string& k) { return colour.name < k; });
  // lower_bound gives the first name not below the key, so only an exact match counts.
  if (found == std::end(kColours) || found->name != key) return std::nullopt;
  return found->rgb;
}

}  // namespace tonquil
