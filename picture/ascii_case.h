#pragma once

#include <cstddef>
#include <string_view>

namespace tonquil {

// Whether `text` is `lower` with any of its ASCII letters in upper case. Only ASCII letters fold:
// Unicode folding would let names such as "icnſ" match.
inline bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace tonquil
