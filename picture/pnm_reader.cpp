/*
 * Parses the PNM family, P1 to P6, into an opaque RgbPicture in one pass over a ByteReader. Parse
 * reads the magic and the header numbers, then checks the size against the picture limit and
 * against the bytes the source still holds. Only then does it allocate and hand off to one of four
 * raster readers: plain or raw, bitmap or samples. Each sample goes through a table built from the
 * header's maxval that maps 0..maxval onto 0..255. Any bad token, short read or out-of-range
 * sample makes a reader return false, and Parse turns that into PictureLoadError.
 */
#include "picture/pnm_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"

namespace tonquil {
namespace {

// Caps the bytes ReadRawSamples reads at once; with 3 channels of 2 bytes, a chunk holds 65536 / 6
// = 10922 pixels.
constexpr std::int64_t kBufferSize = 64 * 1024;
constexpr int kEnd = ByteReader::kEnd;

// The same six bytes that isspace accepts in the C locale, with no locale lookup.
bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Packs 0..255 channels as 0xAARRGGBB with alpha 255; (255, 128, 0) gives 0xFFFF8000.
std::uint32_t Opaque(int red, int green, int blue) {
  return 0xFF000000u | static_cast<std::uint32_t>(red) << 16 |
         static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue);
}

class PnmParser {
 public:
  explicit PnmParser(ByteSource& source) : source_(source) {}

  RgbPicture Parse() {
    if (source_.Get() != 'P') throw PictureLoadError();
    // A non-digit after 'P' lands outside 1..6 and is rejected on the next line.
    const int kind = source_.Get() - '0';
    if (kind < 1 || kind > 6) throw PictureLoadError();
    // P1 and P4 are bitmaps and have no maxval, P4 to P6 are raw, and P3 and P6 carry three
    // channels.
    const bool bitmap = kind == 1 || kind == 4;
    const bool raw = kind >= 4;
    channels_ = (kind == 3 || kind == 6) ? 3 : 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    maxValue_ = 1;
    // Each dimension alone is bounded while it is parsed; their product is checked by
    // FitsPictureLimit below.
    if (!ReadNumber(kMaxPicturePixels, width) || !ReadNumber(kMaxPicturePixels, height))
      throw PictureLoadError();
    // A maxval of 0 is refused because BuildScale divides by it.
    if (!bitmap && (!ReadNumber(65535, maxValue_) || maxValue_ == 0)) throw PictureLoadError();
    if (!FitsPictureLimit(width, height)) throw PictureLoadError();
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    // Raw rasters start right after a single delimiter byte. Plain ones skip white space before
    // each token instead.
    if (raw && !ReadRasterDelimiter()) throw PictureLoadError();
    // Runs before AllocatePicture, so a truncated file with a huge header fails without
    // allocating.
    if (!EnoughBytesFor(kind)) throw PictureLoadError();

    // The pixels start unset. Each reader writes every one or returns false, so a half-filled
    // picture is never returned.
    RgbPicture image = AllocatePicture(width_, height_);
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
    if (!complete) throw PictureLoadError();
    return image;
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

  // Leaves the byte after the digits unread. Fails when there is no digit or when the value passes
  // `maximum`: with maximum 255, "256" fails at its third digit.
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
    // A comment between the maxval and the raster is skipped to its line end, and that newline
    // then serves as the delimiter.
    if (source_.Peek() == '#') SkipComment();
    return IsSpace(source_.Get());
  }

  // The smallest raster that the header allows, so a short file fails before the allocation.
  bool EnoughBytesFor(int kind) const {
    const std::int64_t remaining = source_.Remaining();
    // A negative count means the source cannot tell its length, so only the readers' short-read
    // checks remain.
    if (remaining < 0) return true;
    const std::int64_t pixels = std::int64_t{width_} * height_;
    const std::int64_t samples = pixels * channels_;
    std::int64_t needed = 0;
    switch (kind) {
      case 1:
        needed = pixels;
        break;
      case 4:
        // Raw bitmap rows are padded to whole bytes.
        needed = RawBitmapRowBytes() * height_;
        break;
      case 2:
      case 3:
        // Each plain sample is at least one digit, with at least one separator between samples: a
        // 3 x 2 P3 has 18 samples, needing 35 bytes. P1 needs only one byte per pixel because its
        // digits may touch.
        needed = 2 * samples - 1;
        break;
      default:
        // Raw samples take one or two bytes each, by maxval.
        needed = samples * SampleBytes();
        break;
    }
    return remaining >= needed;
  }

  // A width of 10 gives 2 bytes per row.
  std::int64_t RawBitmapRowBytes() const { return (std::int64_t{width_} + 7) / 8; }
  int SampleBytes() const { return maxValue_ > 255 ? 2 : 1; }

  // Rounds to nearest: with maxval 65535, v = 32768 gives (8355840 + 32767) / 65535 = 128. The
  // products stay below 2^32. Samples are kept at or below maxValue_, so they always index inside
  // the table.
  void BuildScale() {
    scale_.resize(maxValue_ + 1);
    for (std::uint32_t v = 0; v <= maxValue_; ++v) {
      scale_[v] = static_cast<std::uint8_t>((v * 255 + maxValue_ / 2) / maxValue_);
    }
  }

  std::uint32_t Pixel(const std::uint32_t* samples) const {
    if (channels_ == 1) {
      const int gray = scale_[samples[0]];
      return Opaque(gray, gray, gray);
    }
    return Opaque(scale_[samples[0]], scale_[samples[1]], scale_[samples[2]]);
  }

  // In PBM a 1 is black.
  static std::uint32_t BitPixel(bool black) { return black ? 0xFF000000u : 0xFFFFFFFFu; }

  std::uint32_t* Row(RgbPicture& image, int y) const { return image.Row(y); }

  bool ReadPlainBitmap(RgbPicture& image) {
    for (int y = 0; y < height_; ++y) {
      std::uint32_t* row = Row(image, y);
      for (int x = 0; x < width_; ++x) {
        SkipSpaceAndComments();
        const int c = source_.Get();
        // One Get per pixel, so plain bitmap digits may run together without spaces.
        if (c != '0' && c != '1') return false;
        row[x] = BitPixel(c == '1');
      }
    }
    return true;
  }

  bool ReadRawBitmap(RgbPicture& image) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(RawBitmapRowBytes()));
    for (int y = 0; y < height_; ++y) {
      if (!source_.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()))) return false;
      std::uint32_t* row = Row(image, y);
      for (int x = 0; x < width_; ++x) {
        // Most significant bit first; padding bits past the width in the last byte are ignored.
        row[x] = BitPixel((bytes[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1);
      }
    }
    return true;
  }

  bool ReadPlainSamples(RgbPicture& image) {
    std::uint32_t samples[3] = {};
    for (int y = 0; y < height_; ++y) {
      std::uint32_t* row = Row(image, y);
      for (int x = 0; x < width_; ++x) {
        for (int i = 0; i < channels_; ++i) {
          // Bounding by maxValue_ keeps every sample a valid index into scale_.
          if (!ReadNumber(maxValue_, samples[i])) return false;
        }
        row[x] = Pixel(samples);
      }
    }
    return true;
  }

  // Rows go through a bounded buffer: a row of a very wide picture can be far larger.
  bool ReadRawSamples(RgbPicture& image) {
    const int sampleBytes = SampleBytes();
    const int pixelBytes = channels_ * sampleBytes;
    // At least one pixel per chunk.
    const int chunkPixels = std::max(1, static_cast<int>(kBufferSize) / pixelBytes);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(chunkPixels) * pixelBytes);
    std::uint32_t samples[3] = {};
    for (int y = 0; y < height_; ++y) {
      std::uint32_t* row = Row(image, y);
      for (int x = 0; x < width_; x += chunkPixels) {
        // The last chunk of a row may be shorter.
        const int count = std::min(chunkPixels, width_ - x);
        if (!source_.Read(bytes.data(), std::int64_t{count} * pixelBytes)) return false;
        const unsigned char* in = bytes.data();
        for (int i = 0; i < count; ++i) {
          for (int c = 0; c < channels_; ++c) {
            // Two-byte samples are big-endian.
            samples[c] = sampleBytes == 2 ? (std::uint32_t{in[0]} << 8 | in[1]) : in[0];
            // Keeps the index inside scale_.
            if (samples[c] > maxValue_) return false;
            in += sampleBytes;
          }
          row[x + i] = Pixel(samples);
        }
      }
    }
    return true;
  }

  ByteReader source_;
  int width_ = 0;
  int height_ = 0;
  int channels_ = 1;
  std::uint32_t maxValue_ = 1;
  std::vector<std::uint8_t> scale_;
};

}  // namespace

RgbPicture ReadPnm(ByteSource& source) { return PnmParser(source).Parse(); }

// The third byte must be a space, tab, line end or '#'. So "P6\n" passes, while "P6x" and "P7 "
// are refused.
bool IsPnmStart(std::span<const std::uint8_t> start) {
  return start.size() >= 3 && start[0] == 'P' && start[1] >= '1' && start[1] <= '6' &&
         (start[2] == ' ' || start[2] == '\t' || start[2] == '\r' || start[2] == '\n' ||
          start[2] == '#');
}

}  // namespace tonquil
