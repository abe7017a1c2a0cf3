#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/picture_size.h"

namespace tonquil {

// The size a picture is converted at: one side given keeps the aspect ratio (the other side
// rounded to the nearest whole number, halves up, at least 1); both give exactly that size.
PictureSize ScaledSize(PictureSize picture, std::optional<std::int64_t> width,
                       std::optional<std::int64_t> height);

// Scales a picture that arrives row by row. Shrinking averages, per channel, every source pixel
// an output pixel covers, weighted by the part of it that is covered (rounded to nearest, halves
// up); enlarging repeats the source pixel under each output pixel's centre. Pixels are opaque
// 32-bit values whose three low bytes are the channels; output pixels have the high byte 0xFF.
class AreaScaler {
 public:
  AreaScaler(PictureSize source, PictureSize target);

  // Takes the next source row (source.width pixels) and returns how many output rows it
  // completes: 0 or 1 where rows shrink, any number where they are enlarged, all of them row().
  // The caller hands on the repeats one at a time, so memory stays one row whatever the count.
  std::int64_t AddRow(const std::uint32_t* row);

  // The output row that the last AddRow completed: target.width pixels.
  const std::uint32_t* row() const { return row_.data(); }

  const PictureSize& target() const { return target_; }

 private:
  struct Tap {
    std::int64_t source;
    std::uint64_t weight;
  };

  void ReduceRow(const std::uint32_t* row);
  void Emit(const std::uint64_t* sums, std::uint64_t total);

  PictureSize source_;
  PictureSize target_;
  // Output pixel x takes taps_[tapStart_[x]] up to taps_[tapStart_[x + 1]].
  std::vector<Tap> taps_;
  std::vector<std::size_t> tapStart_;
  std::uint64_t columnTotal_ = 1;
  std::vector<std::uint64_t> rowSums_;  // the current source row reduced to target width
  // Shrinking rows: the output row being gathered and the next, which a source row may start.
  std::vector<std::uint64_t> current_;
  std::vector<std::uint64_t> next_;
  std::vector<std::uint32_t> row_;
  std::int64_t sourceRow_ = 0;
  std::int64_t outputRow_ = 0;
};

}  // namespace tonquil
