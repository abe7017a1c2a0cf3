#include "picture/bmp_runs.h"

#include <algorithm>
#include <array>
#include <span>

#include "picture/picture_load_error.h"

namespace tonquil {
namespace {

constexpr int kEndOfLine = 0;
constexpr int kEndOfBitmap = 1;
constexpr int kDelta = 2;

// Where the runs put their pixels; without a picture it only follows them.
class RunWriter {
 public:
  RunWriter(int width, int height, int bitCount, const std::vector<std::uint32_t>& palette,
            RgbPicture* picture)
      : width_(width), height_(height), bitCount_(bitCount), palette_(palette), picture_(picture) {}

  bool Done() const { return y_ >= height_; }
  void EndLine() {
    x_ = 0;
    ++y_;
  }
  // False when the move leaves the row or goes past the last row.
  bool Move(int dx, int dy) {
    if (x_ + dx > width_ || (dy > 0 && y_ + dy >= height_)) return false;
    x_ += dx;
    y_ += dy;
    return true;
  }
  // `count` pixels from `bytes`: one pixel repeated for a run, one after another for a stretch.
  // A run past the row's end is cut there, as some writers fill rows; a stretch past it is
  // damage, so false.
  bool Put(int count, const std::uint8_t* bytes, bool repeat) {
    if (x_ + count > width_) {
      if (!repeat) return false;
      count = width_ - x_;
    }
    if (picture_ != nullptr) {
      std::uint32_t* row = picture_->Row(height_ - 1 - y_);
      for (int i = 0; i < count; ++i) row[x_ + i] = Pixel(bytes, i, repeat);
    }
    x_ += count;
    return true;
  }

 private:
  // Pixel `i` of a run (which repeats one pixel, or at 4 bits a pair) or of a stretch.
  std::uint32_t Pixel(const std::uint8_t* bytes, int i, bool repeat) const {
    if (bitCount_ == 24) {
      const std::uint8_t* p = bytes + (repeat ? 0 : 3 * i);
      return 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
    if (bitCount_ == 4) {
      const std::uint8_t pair = bytes[repeat ? 0 : i / 2];
      return palette_[static_cast<std::size_t>(i % 2 == 0 ? pair >> 4 : pair & 0x0F)];
    }
    return palette_[bytes[repeat ? 0 : i]];
  }

  int width_;
  int height_;
  int bitCount_;
  const std::vector<std::uint32_t>& palette_;
  RgbPicture* picture_;
  int x_ = 0;
  int y_ = 0;
};

// Follows the codes of `data` into `out`; false when they end before the picture does.
bool Follow(std::span<const std::uint8_t> data, int bitCount, RunWriter& out) {
  std::size_t next = 0;
  const auto take = [&](std::size_t count) -> const std::uint8_t* {
    if (data.size() - next < count) return nullptr;
    next += count;
    return data.data() + next - count;
  };
  while (!out.Done()) {
    const std::uint8_t* pair = take(2);
    if (pair == nullptr) return false;
    const int count = pair[0];
    const int code = pair[1];
    if (count > 0) {
      // A 24-bit run's pixel is the code byte and the two after it.
      const std::uint8_t* pixel = pair + 1;
      if (bitCount == 24) {
        const std::uint8_t* rest = take(2);
        if (rest == nullptr) return false;
      }
      if (!out.Put(count, pixel, true)) return false;
    } else if (code == kEndOfLine) {
      out.EndLine();
    } else if (code == kEndOfBitmap) {
      return true;
    } else if (code == kDelta) {
      const std::uint8_t* delta = take(2);
      if (delta == nullptr) return false;
      if (!out.Move(delta[0], delta[1])) return false;
    } else {
      // An absolute stretch of `code` pixels, padded to a 16-bit boundary.
      const int bytes = bitCount == 4 ? (code + 1) / 2 : code * bitCount / 8;
      const std::uint8_t* stretch = take(static_cast<std::size_t>(bytes + bytes % 2));
      if (stretch == nullptr) return false;
      if (!out.Put(code, stretch, false)) return false;
    }
  }
  return true;
}

}  // namespace

RgbPicture ReadBmpRuns(ByteReader& in, int width, int height, int bitCount,
                       const std::vector<std::uint32_t>& palette) {
  // The codes are no larger than the file, whatever the header says.
  std::vector<std::uint8_t> data;
  const std::int64_t remaining = in.Remaining();
  if (remaining >= 0) {
    data.resize(static_cast<std::size_t>(remaining));
    if (!in.Read(data.data(), remaining)) throw PictureLoadError();
  } else {
    for (int c = in.Get(); c != ByteReader::kEnd; c = in.Get()) {
      data.push_back(static_cast<std::uint8_t>(c));
    }
  }
  RunWriter check(width, height, bitCount, palette, nullptr);
  if (!Follow(data, bitCount, check)) throw PictureLoadError();

  RgbPicture picture = AllocatePicture(width, height);
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Skipped pixels take colour 0, black where there is no colour table.
  const std::uint32_t skipped = palette.empty() ? 0xFF000000u : palette[0];
  std::fill(picture.pixels.get(), picture.pixels.get() + pixels, skipped);
  RunWriter out(width, height, bitCount, palette, &picture);
  Follow(data, bitCount, out);
  return picture;
}

}  // namespace tonquil
