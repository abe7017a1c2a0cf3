/*
 * Feeds a picture strip by strip into one of four passes: text art with colours, a measurement of
 * the gray range, a toned conversion or the plain conversion, scaling the rows first when the
 * target size differs. Convert either hands a strip straight to Pass or runs each row through the
 * scaler, gathering the rows it produces into a batch that is allocated up front, passed whenever
 * it fills, and passed once more at the end of each strip. The constructor fixes which pass is
 * used; Pass tests for art first, then range, then tone.
 */
#include "cli/strip_converter.h"

#include <algorithm>
#include <cstring>

#include "convert/convert_picture.h"

namespace tonquil {
namespace {

// Scaled rows are converted in batches of about this many pixels, small enough to stay in cache.
constexpr std::int64_t kBatchPixels = 64 * 1024;

// Rows handed to art at a time: as many as their lines fit the writer's one block; a row of the
// widest text art fits.
std::int64_t ArtRowsAtOnce(std::int64_t width) {
  // Each art line is 2 * width + 1 bytes: a two-byte code for each pixel, then an LF.
  return std::max<std::int64_t>(
      1, static_cast<std::int64_t>(TextWriter::kBlockSize) / (2 * width + 1));
}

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
  // Only tone settings that are not plain build the toned pass; otherwise Pass falls through to
  // the plain ConvertPicture.
  if (!tone.IsPlain()) toned_.emplace(levels, tone, range, target.width);
}

StripConverter::StripConverter(const GrayLevels& levels, PictureSize picture, PictureSize target,
                               ArtOutput& art, const ToneSettings& tone, GrayRange range)
    : StripConverter(picture, target) {
  levels_ = &levels;
  art_ = &art;
  codes_.emplace();
  // With LF, every written line is exactly 2 * width + 1 bytes, the step PassToArt uses to cut the
  // taken text back into rows.
  codes_->SetLineEnd(LineEnd::kLf);
  output_ = &*codes_;
  colours_.resize(static_cast<std::size_t>(ArtRowsAtOnce(target.width) * target.width));
  if (!tone.IsPlain()) toned_.emplace(levels, tone, range, target.width);
}

StripConverter::StripConverter(PictureSize picture, PictureSize target, GrayRange& range)
    : StripConverter(picture, target) {
  // levels_ and output_ stay null here; Pass reaches the range branch before any branch that reads
  // them.
  range_ = &range;
}

void StripConverter::Pass(PixelView rows) {
  if (art_) {
    PassToArt(rows);
  } else if (range_) {
    AddToRange(rows, *range_);
  } else if (toned_) {
    toned_->Convert(rows, *output_);
  } else {
    ConvertPicture(rows, *levels_, *output_);
  }
}

void StripConverter::PassToArt(PixelView rows) {
  const std::int64_t lineBytes = 2 * rows.width + 1;
  const std::int64_t group = ArtRowsAtOnce(rows.width);
  for (std::int64_t first = 0; first < rows.height; first += group) {
    const std::int64_t count = std::min(group, rows.height - first);
    // The group points into the strip's own rows and keeps its stride, so no pixels are copied for
    // it.
    const PixelView part{rows.pixels + first * rows.stride, rows.width, count, rows.stride};
    // The colours are saved before converting because the conversion may repaint the pixels in
    // place, and art must get each row's colours as they were.
    for (std::int64_t y = 0; y < count; ++y) {
      std::memcpy(colours_.data() + y * rows.width, part.pixels + y * part.stride,
                  static_cast<std::size_t>(rows.width) * sizeof(std::uint32_t));
    }
    if (toned_) {
      toned_->Convert(part, *output_);
    } else {
      ConvertPicture(part, *levels_, *output_);
    }
    // The taken text holds the group's count lines back to back, each lineBytes long.
    const std::string_view lines = codes_->TakeWritten();
    for (std::int64_t y = 0; y < count; ++y) {
      art_->Row(lines.data() + y * lineBytes, colours_.data() + y * rows.width, rows.width);
    }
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
  // Rows left in a part-filled batch are passed before returning, so nothing from this strip waits
  // for the next one.
  if (batched_ > 0) PassBatch();
}

}  // namespace tonquil
