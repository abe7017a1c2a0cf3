#include "cli/strip_converter.h"

#include <algorithm>
#include <cstring>

#include "convert/convert_picture.h"

namespace tonquil {
namespace {

// Scaled rows are converted in batches of about this many pixels, small enough to stay in cache.
constexpr std::int64_t kBatchPixels = 64 * 1024;

}  // namespace

StripConverter::StripConverter(PictureSize picture, PictureSize target) {
  if (target.width != picture.width || target.height != picture.height) {
    scaler_.emplace(picture, target);
    // Allocated here, so a converting thread never grows it.
    batchRows_ = std::max<std::int64_t>(1, kBatchPixels / target.width);
    scaled_.resize(static_cast<std::size_t>(batchRows_ * target.width));
  }
}

StripConverter::StripConverter(const GrayLevels& levels, PictureSize picture, PictureSize target,
                               TextWriter& output, const ToneSettings& tone, GrayRange range)
    : StripConverter(picture, target) {
  levels_ = &levels;
  output_ = &output;
  if (!tone.IsPlain()) toned_.emplace(levels, tone, range, target.width);
}

StripConverter::StripConverter(PictureSize picture, PictureSize target, GrayRange& range)
    : StripConverter(picture, target) {
  range_ = &range;
}

void StripConverter::Pass(PixelView rows) {
  if (range_) {
    AddToRange(rows, *range_);
  } else if (toned_) {
    toned_->Convert(rows, *output_);
  } else {
    ConvertPicture(rows, *levels_, *output_);
  }
}

void StripConverter::PassBatch() {
  const std::int64_t width = scaler_->target().width;
  Pass(PixelView{scaled_.data(), width, batched_, width});
  batched_ = 0;
}

void StripConverter::Convert(PixelView strip) {
  if (!scaler_) {
    Pass(strip);
    return;
  }
  const std::int64_t width = scaler_->target().width;
  const auto rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  for (std::int64_t y = 0; y < strip.height; ++y) {
    // An enlarged row may repeat thousands of times: each copy is passed on before the next.
    for (std::int64_t n = scaler_->AddRow(strip.pixels + y * strip.stride); n > 0; --n) {
      std::memcpy(scaled_.data() + batched_ * width, scaler_->row(), rowBytes);
      if (++batched_ == batchRows_) PassBatch();
    }
  }
  if (batched_ > 0) PassBatch();
}

}  // namespace tonquil
