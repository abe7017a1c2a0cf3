#include "cli/strip_converter.h"

#include "convert/convert_picture.h"

namespace tonquil {
namespace {

// Scaled rows are converted in batches of about this many pixels, small enough to stay in cache.
constexpr std::size_t kBatchPixels = 64 * 1024;

}  // namespace

StripConverter::StripConverter(PictureSize picture, PictureSize target) {
  if (target.width != picture.width || target.height != picture.height) {
    scaler_.emplace(picture, target);
    // Allocated here, so a converting thread never grows it.
    scaled_.reserve(kBatchPixels + static_cast<std::size_t>(target.width));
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

void StripConverter::Convert(PixelView strip) {
  if (!scaler_) {
    Pass(strip);
    return;
  }
  const std::int64_t width = scaler_->target().width;
  const auto flush = [&] {
    const std::int64_t rows = static_cast<std::int64_t>(scaled_.size()) / width;
    Pass(PixelView{scaled_.data(), width, rows, width});
    scaled_.clear();
  };
  for (std::int64_t y = 0; y < strip.height; ++y) {
    scaler_->AddRow(strip.pixels + y * strip.stride, scaled_);
    if (scaled_.size() >= kBatchPixels) flush();
  }
  if (!scaled_.empty()) flush();
}

}  // namespace tonquil
