#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "picture/picture_format.h"

namespace tonquil {

// How many first bytes FormatOfSignature needs at most: an XPM may start with some space.
inline constexpr std::size_t kSignatureBytes = 256;

// The format that a file's first bytes announce, for a picture without a name (standard input);
// kUnknown when they announce none of the eight. Only the signature is looked at: whether the
// rest decodes is the reader's question.
PictureFormat FormatOfSignature(std::span<const std::uint8_t> start);

}  // namespace tonquil
