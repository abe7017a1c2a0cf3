#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "picture/picture_format.h"

namespace tonquil {

// How many first bytes FormatOfSignature needs at most: an XPM may start with some space.
inline constexpr std::size_t kSignatureBytes = 256;

// The format that a file's first bytes announce, for a picture without a name (standard input);
// kUnknown when they announce none of the table's. Only the signature is looked at: whether the
// rest decodes is the reader's question.
PictureFormat FormatOfSignature(std::span<const std::uint8_t> start);

// For the readers' signatures.
inline bool StartsWith(std::span<const std::uint8_t> bytes,
                       std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace tonquil
