/*
 * Scales pictures in integer arithmetic, one source row at a time. The constructor turns each
 * output column into taps: the covered source columns with their overlap weights when shrinking,
 * or the one column under its centre when enlarging. AddRow collapses each row to target width
 * through these taps into rowSums_. It then emits that row at once for every output row centred on
 * it. When rows shrink, it instead adds the row, weighted by row overlap, into current_ and next_,
 * and emits current_ once its last source row is in.
 */
#include "convert/area_scaler.h"

#include <algorithm>
#include <stdexcept>

namespace tonquil {
namespace {

// In units where output pixel i spans [i * source, (i + 1) * source) and source pixel j spans
// [j * target, (j + 1) * target), both sides of an axis have whole-number ends.
std::uint64_t Overlap(std::int64_t output, std::int64_t sourceIndex, std::int64_t source,
                      std::int64_t target) {
  const std::int64_t start = std::max(output * source, sourceIndex * target);
  const std::int64_t end = std::min((output + 1) * source, (sourceIndex + 1) * target);
  // Weights of one output pixel add up to source: with source 3 and target 2, output 0 takes 2
  // from pixel 0 and 1 from pixel 1.
  return end > start ? static_cast<std::uint64_t>(end - start) : 0;
}

// The source pixel under the centre of output pixel i when enlarging (or keeping) an axis.
std::int64_t CentreSource(std::int64_t output, std::int64_t source, std::int64_t target) {
  // The centre (i + 0.5) * source / target is doubled to stay whole: source 2, target 5, i = 2
  // gives 10 / 10 = 1.
  return (2 * output + 1) * source / (2 * target);
}

std::int64_t RoundedRatio(std::int64_t numerator, std::int64_t denominator) {
  // Doubling the numerator rounds halves up: 640×480 at width 100 gives a height of 75.
  return std::max<std::int64_t>(1, (2 * numerator + denominator) / (2 * denominator));
}

}  // namespace

PictureSize ScaledSize(PictureSize picture, std::optional<std::int64_t> width,
                       std::optional<std::int64_t> height) {
  if (width && height) return {*width, *height};
  if (width) return {*width, RoundedRatio(picture.height * *width, picture.width)};
  if (height) return {RoundedRatio(picture.width * *height, picture.height), *height};
  return picture;
}

AreaScaler::AreaScaler(PictureSize source, PictureSize target) : source_(source), target_(target) {
  if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0) {
    throw std::invalid_argument("scaling needs pictures of at least one pixel");
  }
  const bool shrinkColumns = target.width < source.width;
  // Shrinking weights add up to source.width per output pixel; enlarging uses a single tap of
  // weight 1.
  columnTotal_ = shrinkColumns ? static_cast<std::uint64_t>(source.width) : 1;
  tapStart_.reserve(static_cast<std::size_t>(target.width) + 1);
  for (std::int64_t x = 0; x < target.width; ++x) {
    tapStart_.push_back(taps_.size());
    if (!shrinkColumns) {
      taps_.push_back({CentreSource(x, source.width, target.width), 1});
      continue;
    }
    // These are the source columns whose spans meet output x: source 3, target 2, x = 0 gives
    // columns 0 to 1.
    const std::int64_t first = x * source.width / target.width;
    const std::int64_t last = ((x + 1) * source.width - 1) / target.width;
    for (std::int64_t j = first; j <= last; ++j) {
      taps_.push_back({j, Overlap(x, j, source.width, target.width)});
    }
  }
  // A closing entry makes tapStart_[x + 1] valid for the last x.
  tapStart_.push_back(taps_.size());
  const auto sums = static_cast<std::size_t>(3 * target.width);
  rowSums_.resize(sums);
  row_.resize(static_cast<std::size_t>(target.width));
  if (target.height < source.height) {
    current_.assign(sums, 0);
    next_.assign(sums, 0);
  }
}

void AreaScaler::ReduceRow(const std::uint32_t* row) {
  std::uint64_t* sum = rowSums_.data();
  for (std::int64_t x = 0; x < target_.width; ++x, sum += 3) {
    std::uint64_t c0 = 0;
    std::uint64_t c1 = 0;
    std::uint64_t c2 = 0;
    const auto at = static_cast<std::size_t>(x);
    for (std::size_t t = tapStart_[at]; t < tapStart_[at + 1]; ++t) {
      const std::uint32_t pixel = row[taps_[t].source];
      const std::uint64_t weight = taps_[t].weight;
      c0 += weight * (pixel & 0xFF);
      c1 += weight * ((pixel >> 8) & 0xFF);
      c2 += weight * ((pixel >> 16) & 0xFF);
    }
    sum[0] = c0;
    sum[1] = c1;
    sum[2] = c2;
  }
}

void AreaScaler::Emit(const std::uint64_t* sums, std::uint64_t total) {
  // Adding half before dividing rounds to nearest, halves up.
  const std::uint64_t half = total / 2;
  std::uint32_t* out = row_.data();
  for (std::int64_t x = 0; x < target_.width; ++x, sums += 3) {
    const auto channel = [&](int i) {
      return static_cast<std::uint32_t>((sums[i] + half) / total);
    };
    out[x] = 0xFF000000u | channel(2) << 16 | channel(1) << 8 | channel(0);
  }
}

std::int64_t AreaScaler::AddRow(const std::uint32_t* row) {
  if (sourceRow_ >= source_.height) throw std::logic_error("more rows than the picture holds");
  const std::int64_t j = sourceRow_++;
  ReduceRow(row);

  // Output rows centred on row j follow one another, so one Emit serves all of them and the caller
  // reads row() that many times.
  if (target_.height >= source_.height) {
    const std::int64_t first = outputRow_;
    while (outputRow_ < target_.height &&
           CentreSource(outputRow_, source_.height, target_.height) == j) {
      ++outputRow_;
    }
    if (outputRow_ > first) Emit(rowSums_.data(), columnTotal_);
    return outputRow_ - first;
  }

  // A source row falls into at most two output rows: the one being gathered and the next.
  for (std::int64_t r = outputRow_; r <= outputRow_ + 1 && r < target_.height; ++r) {
    const std::uint64_t weight = Overlap(r, j, source_.height, target_.height);
    if (weight == 0) continue;
    std::vector<std::uint64_t>& into = r == outputRow_ ? current_ : next_;
    for (std::size_t i = 0; i < into.size(); ++i) into[i] += weight * rowSums_[i];
  }
  // Take source 3, target 2: row 0 adds weight 2 to current_, and row 1 adds 1 to current_ and 1
  // to next_. Row 1 is the last row of output 0, so output 0 is emitted there.
  const std::int64_t lastOfRow = ((outputRow_ + 1) * source_.height - 1) / target_.height;
  if (j != lastOfRow) return 0;
  // Each output pixel's weights add to columnTotal_ across and source.height down, so this
  // division gives back an average.
  Emit(current_.data(), columnTotal_ * static_cast<std::uint64_t>(source_.height));
  std::swap(current_, next_);
  // After the swap, next_ holds the finished row's sums, so it is zeroed to gather the row after
  // next.
  std::fill(next_.begin(), next_.end(), 0);
  ++outputRow_;
  return 1;
}

}  // namespace tonquil
