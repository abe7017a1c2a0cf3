#pragma once

#include <optional>
#include <vector>

#include "area_scaler.h"
#include "gray_table.h"
#include "pixel_view.h"
#include "text_writer.h"

namespace tonquil {

// Turns a picture handed over in strips of rows, top to bottom, into text art, scaled to
// `target` on the way when that differs from the picture's size. Without scaling each strip goes
// through the window's own pass, so the bytes are the window's.
class StripConverter {
 public:
  StripConverter(const GrayLevels& levels, PictureSize picture, PictureSize target,
                 TextWriter& output);

  // The strip's pixels may be repainted.
  void Convert(PixelView strip);

 private:
  const GrayLevels& levels_;
  TextWriter& output_;
  std::optional<AreaScaler> scaler_;
  std::vector<std::uint32_t> scaled_;
};

}  // namespace tonquil
