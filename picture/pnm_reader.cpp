#include "pnm_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture_limits.h"

namespace tonquil {
namespace {

constexpr qsizetype kBufferSize = 64 * 1024;
constexpr int kEnd = -1;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Bytes of the device through one fixed block, so a large raster is never read whole.
class ByteSource {
 public:
  explicit ByteSource(QIODevice& device) : device_(device), block_(kBufferSize) {}

  int Peek() {
    if (next_ == end_ && !Refill()) return kEnd;
    return static_cast<unsigned char>(block_[static_cast<std::size_t>(next_)]);
  }
  int Get() {
    const int c = Peek();
    if (c != kEnd) ++next_;
    return c;
  }
  bool Read(unsigned char* out, qsizetype count) {
    while (count > 0) {
      if (next_ == end_ && !Refill()) return false;
      const qsizetype part = std::min(count, end_ - next_);
      std::memcpy(out, block_.data() + next_, static_cast<std::size_t>(part));
      out += part;
      next_ += part;
      count -= part;
    }
    return true;
  }
  // Bytes still to come, or -1 when the device cannot tell.
  qint64 Remaining() const {
    if (device_.isSequential()) return -1;
    return device_.size() - device_.pos() + (end_ - next_);
  }

 private:
  bool Refill() {
    const qint64 got = device_.read(block_.data(), kBufferSize);
    next_ = 0;
    end_ = got > 0 ? got : 0;
    return end_ > 0;
  }

  QIODevice& device_;
  std::vector<char> block_;
  qsizetype next_ = 0;
  qsizetype end_ = 0;
};

class PnmParser {
 public:
  explicit PnmParser(QIODevice& device) : source_(device) {}

  QImage Parse() {
    if (source_.Get() != 'P') return {};
    const int kind = source_.Get() - '0';
    if (kind < 1 || kind > 6) return {};
    const bool bitmap = kind == 1 || kind == 4;
    const bool raw = kind >= 4;
    channels_ = (kind == 3 || kind == 6) ? 3 : 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    maxValue_ = 1;
    if (!ReadNumber(kMaxPicturePixels, width) || !ReadNumber(kMaxPicturePixels, height)) return {};
    if (!bitmap && (!ReadNumber(65535, maxValue_) || maxValue_ == 0)) return {};
    if (!FitsPictureLimit(width, height)) return {};
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    if (raw && !ReadRasterDelimiter()) return {};
    if (!EnoughBytesFor(kind)) return {};

    QImage image(width_, height_, QImage::Format_RGB32);
    if (image.isNull()) return {};
    BuildScale();
    bool complete = false;
    switch (kind) {
      case 1:
        complete = ReadPlainBitmap(image);
        break;
      case 4:
        complete = ReadRawBitmap(image);
        break;
      case 2:
      case 3:
        complete = ReadPlainSamples(image);
        break;
      default:
        complete = ReadRawSamples(image);
        break;
    }
    return complete ? image : QImage();
  }

 private:
  // White space and comments ('#' to the end of the line) may stand between any two tokens.
  void SkipSpaceAndComments() {
    for (;;) {
      const int c = source_.Peek();
      if (IsSpace(c)) {
        source_.Get();
      } else if (c == '#') {
        SkipComment();
      } else {
        return;
      }
    }
  }
  // Leaves the line end that closes the comment unread; returns it or kEnd.
  int SkipComment() {
    for (;;) {
      const int c = source_.Peek();
      if (c == kEnd || c == '\n' || c == '\r') return c;
      source_.Get();
    }
  }

  bool ReadNumber(std::uint32_t maximum, std::uint32_t& value) {
    SkipSpaceAndComments();
    int c = source_.Peek();
    if (c < '0' || c > '9') return false;
    value = 0;
    while (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      if (value > maximum) return false;
      source_.Get();
      c = source_.Peek();
    }
    return true;
  }

  // One white-space byte ends the header of a raw file; a comment before it counts as nothing.
  bool ReadRasterDelimiter() {
    if (source_.Peek() == '#') SkipComment();
    return IsSpace(source_.Get());
  }

  // The smallest raster that the header allows, so a short file fails before the allocation.
  bool EnoughBytesFor(int kind) const {
    const qint64 remaining = source_.Remaining();
    if (remaining < 0) return true;
    const qint64 pixels = qint64{width_} * height_;
    const qint64 samples = pixels * channels_;
    qint64 needed = 0;
    switch (kind) {
      case 1:
        needed = pixels;
        break;
      case 4:
        needed = RawBitmapRowBytes() * height_;
        break;
      case 2:
      case 3:
        needed = 2 * samples - 1;
        break;
      default:
        needed = samples * SampleBytes();
        break;
    }
    return remaining >= needed;
  }

  qint64 RawBitmapRowBytes() const { return (qint64{width_} + 7) / 8; }
  int SampleBytes() const { return maxValue_ > 255 ? 2 : 1; }

  void BuildScale() {
    scale_.resize(maxValue_ + 1);
    for (std::uint32_t v = 0; v <= maxValue_; ++v) {
      scale_[v] = static_cast<std::uint8_t>((v * 255 + maxValue_ / 2) / maxValue_);
    }
  }

  QRgb Pixel(const std::uint32_t* samples) const {
    if (channels_ == 1) {
      const int gray = scale_[samples[0]];
      return qRgb(gray, gray, gray);
    }
    return qRgb(scale_[samples[0]], scale_[samples[1]], scale_[samples[2]]);
  }

  static QRgb BitPixel(bool black) { return black ? qRgb(0, 0, 0) : qRgb(255, 255, 255); }

  QRgb* Row(QImage& image, int y) const { return reinterpret_cast<QRgb*>(image.scanLine(y)); }

  bool ReadPlainBitmap(QImage& image) {
    for (int y = 0; y < height_; ++y) {
      QRgb* row = Row(image, y);
      for (int x = 0; x < width_; ++x) {
        SkipSpaceAndComments();
        const int c = source_.Get();
        if (c != '0' && c != '1') return false;
        row[x] = BitPixel(c == '1');
      }
    }
    return true;
  }

  bool ReadRawBitmap(QImage& image) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(RawBitmapRowBytes()));
    for (int y = 0; y < height_; ++y) {
      if (!source_.Read(bytes.data(), static_cast<qsizetype>(bytes.size()))) return false;
      QRgb* row = Row(image, y);
      for (int x = 0; x < width_; ++x) {
        row[x] = BitPixel((bytes[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1);
      }
    }
    return true;
  }

  bool ReadPlainSamples(QImage& image) {
    std::uint32_t samples[3] = {};
    for (int y = 0; y < height_; ++y) {
      QRgb* row = Row(image, y);
      for (int x = 0; x < width_; ++x) {
        for (int i = 0; i < channels_; ++i) {
          if (!ReadNumber(maxValue_, samples[i])) return false;
        }
        row[x] = Pixel(samples);
      }
    }
    return true;
  }

  // Rows go through a bounded buffer: a row of a very wide picture can be far larger.
  bool ReadRawSamples(QImage& image) {
    const int sampleBytes = SampleBytes();
    const int pixelBytes = channels_ * sampleBytes;
    const int chunkPixels = std::max(1, static_cast<int>(kBufferSize) / pixelBytes);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(chunkPixels) * pixelBytes);
    std::uint32_t samples[3] = {};
    for (int y = 0; y < height_; ++y) {
      QRgb* row = Row(image, y);
      for (int x = 0; x < width_; x += chunkPixels) {
        const int count = std::min(chunkPixels, width_ - x);
        if (!source_.Read(bytes.data(), qsizetype{count} * pixelBytes)) return false;
        const unsigned char* in = bytes.data();
        for (int i = 0; i < count; ++i) {
          for (int c = 0; c < channels_; ++c) {
            samples[c] = sampleBytes == 2 ? (std::uint32_t{in[0]} << 8 | in[1]) : in[0];
            if (samples[c] > maxValue_) return false;
            in += sampleBytes;
          }
          row[x + i] = Pixel(samples);
        }
      }
    }
    return true;
  }

  ByteSource source_;
  int width_ = 0;
  int height_ = 0;
  int channels_ = 1;
  std::uint32_t maxValue_ = 1;
  std::vector<std::uint8_t> scale_;
};

}  // namespace

QImage ReadPnm(QIODevice& device) { return PnmParser(device).Parse(); }

}  // namespace tonquil
