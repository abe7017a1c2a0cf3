#pragma once

#include <cstdint>

#include "base/picture_size.h"

namespace tonquil {

// Where text art goes when it is more than plain text (--to ansi, html, png): each row's codes,
// chosen exactly as the text would have them, with the colour of the pixel each code stands for.
class ArtOutput {
 public:
  virtual ~ArtOutput() = default;
  // Once, before the first row: the art's size in codes (pixels), not in characters.
  virtual void Start(PictureSize codes) = 0;
  // One row, top to bottom: `codes` holds 2 * width bytes, `pixels` the width pixels they stand
  // for, opaque (transparency already laid over white), red in bits 16 to 23, green 8 to 15, blue
  // 0 to 7.
  virtual void Row(const char* codes, const std::uint32_t* pixels, std::int64_t width) = 0;
  // After the last row: everything reaches the file or throws what the writing threw.
  virtual void Finish() = 0;
};

}  // namespace tonquil
