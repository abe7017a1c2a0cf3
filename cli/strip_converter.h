#pragma once

#include <optional>
#include <vector>

#include "base/pixel_view.h"
#include "convert/area_scaler.h"
#include "convert/gray_table.h"
#include "convert/text_writer.h"
#include "convert/tone.h"
#include "convert/toned_pass.h"

namespace tonquil {

// Turns a picture handed over in strips of rows, top to bottom, into text art, scaled to
// `target` on the way when that differs from the picture's size. Without scaling and tone
// settings each strip goes through the window's own pass, so the bytes are the window's.
class StripConverter {
 public:
  StripConverter(const GrayLevels& levels, PictureSize picture, PictureSize target,
                 TextWriter& output, const ToneSettings& tone = {}, GrayRange range = {});
  // Writes nothing: only measures the range of grays of the picture scaled to `target`.
  StripConverter(PictureSize picture, PictureSize target, GrayRange& range);

  // The strip's pixels may be repainted.
  void Convert(PixelView strip);

 private:
  StripConverter(PictureSize picture, PictureSize target);
  void Pass(PixelView rows);
  void PassBatch();

  const GrayLevels* levels_ = nullptr;
  TextWriter* output_ = nullptr;
  GrayRange* range_ = nullptr;
  std::optional<TonedPass> toned_;
  std::optional<AreaScaler> scaler_;
  // Scaled rows gathered for one pass: batchRows_ at most, batched_ now.
  std::vector<std::uint32_t> scaled_;
  std::int64_t batchRows_ = 0;
  std::int64_t batched_ = 0;
};

}  // namespace tonquil
