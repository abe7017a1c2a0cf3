#include "bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

#include "byte_order.h"
#include "picture_limits.h"

namespace tonquil {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::size_t kLargestHeader = 124;  // BITMAPV5HEADER
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

bool KnownHeaderSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// One channel of a bit-mask pixel, widened or narrowed to 8 bits and rounded to nearest.
class Channel {
 public:
  explicit Channel(std::uint32_t mask = 0) : mask_(mask) {
    if (mask_ == 0) return;
    shift_ = std::countr_zero(mask_);
    max_ = mask_ >> shift_;
    // Channels of up to 16 bits are looked up, so a row costs no division.
    if (max_ <= 0xFFFF) {
      widened_.resize(static_cast<std::size_t>(max_ + 1));
      for (std::uint64_t v = 0; v <= max_; ++v) widened_[static_cast<std::size_t>(v)] = Widen(v);
    }
  }
  std::uint32_t mask() const { return mask_; }
  bool Contiguous() const { return ((max_ + 1) & max_) == 0; }
  std::uint32_t Of(std::uint32_t pixel) const {
    if (mask_ == 0) return 0;
    const std::uint32_t value = (pixel & mask_) >> shift_;
    return widened_.empty() ? Widen(value) : widened_[value];
  }

 private:
  std::uint8_t Widen(std::uint64_t value) const {
    return static_cast<std::uint8_t>((value * 255 + max_ / 2) / max_);
  }

  std::uint32_t mask_ = 0;
  int shift_ = 0;
  std::uint64_t max_ = 0;
  std::vector<std::uint8_t> widened_;
};

struct Dib {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int bitCount = 0;
  std::array<Channel, 4> channels;  // red, green, blue, alpha
  std::vector<std::uint32_t> palette;
};

std::int64_t RowBytes(int width, int bitCount) {
  return (std::int64_t{width} * bitCount + 31) / 32 * 4;
}

// Masks as the compression names them: the standard 5-5-5 and 8-8-8 layouts when uncompressed.
bool ReadMasks(ByteReader& in, const std::uint8_t* header, std::uint32_t headerSize,
               std::uint32_t compression, Dib& dib) {
  std::array<std::uint32_t, 4> masks{};
  if (compression == kRgb) {
    if (dib.bitCount == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
    if (dib.bitCount == 32) masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
  } else {
    const int count = compression == kAlphaBitFields ? 4 : 3;
    if (headerSize == 40) {
      std::array<std::uint8_t, 16> extra{};
      if (!in.Read(extra.data(), 4 * count)) return false;
      for (int i = 0; i < count; ++i) masks[i] = Little32(extra.data() + 4 * i);
    } else {
      for (int i = 0; i < 3; ++i) masks[i] = Little32(header + 40 + 4 * i);
      // From the V3 header on, the alpha mask is a field of its own.
      if (headerSize >= 56) masks[3] = Little32(header + 52);
    }
  }
  const std::uint64_t pixelBits = dib.bitCount == 32 ? 0xFFFFFFFFu : (1u << dib.bitCount) - 1;
  std::uint32_t seen = 0;
  for (int i = 0; i < 4; ++i) {
    const Channel channel(masks[i]);
    if (!channel.Contiguous() || (masks[i] & seen) != 0 || masks[i] > pixelBits) return false;
    seen |= masks[i];
    dib.channels[i] = channel;
  }
  return (masks[0] | masks[1] | masks[2]) != 0;
}

// The header from its size field on, then masks and colour table.
bool ReadHeader(ByteReader& in, bool icon, Dib& dib) {
  std::array<std::uint8_t, kLargestHeader> header{};
  if (!in.Read(header.data(), 4)) return false;
  const std::uint32_t headerSize = Little32(header.data());
  if (!KnownHeaderSize(headerSize) || !in.Read(header.data() + 4, headerSize - 4)) return false;
  const auto width = static_cast<std::int32_t>(Little32(header.data() + 4));
  const auto height = static_cast<std::int32_t>(Little32(header.data() + 8));
  dib.bitCount = Little16(header.data() + 14);
  const std::uint32_t compression = Little32(header.data() + 16);
  const std::uint32_t coloursUsed = Little32(header.data() + 32);
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  dib.width = width;
  dib.topDown = height < 0;
  dib.height = std::abs(height);
  if (icon) {
    // The height counts the colour rows and the mask rows.
    if (dib.topDown) return false;
    dib.height /= 2;
  }
  if (!FitsPictureLimit(dib.width, dib.height)) return false;

  switch (dib.bitCount) {
    case 1:
    case 4:
    case 8: {
      if (compression != kRgb) return false;
      const std::uint32_t full = 1u << dib.bitCount;
      const std::uint32_t count = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
      std::vector<std::uint8_t> table(4 * std::size_t{count});
      if (!in.Read(table.data(), static_cast<std::int64_t>(table.size()))) return false;
      // Indexes past a short table show black.
      dib.palette.assign(full, 0xFF000000u);
      for (std::uint32_t i = 0; i < count; ++i) {
        dib.palette[i] = 0xFF000000u | (Little32(table.data() + 4 * i) & 0xFFFFFF);
      }
      break;
    }
    case 24:
      if (compression != kRgb) return false;
      break;
    case 16:
    case 32:
      if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
        return false;
      }
      if (!ReadMasks(in, header.data(), headerSize, compression, dib)) return false;
      break;
    default:
      return false;
  }
  return true;
}

class PixelDecoder {
 public:
  explicit PixelDecoder(const Dib& dib) : dib_(dib) {}

  void Row(const std::uint8_t* in, std::uint32_t* out) const {
    const int width = dib_.width;
    switch (dib_.bitCount) {
      case 1:
      case 4:
      case 8: {
        const int bits = dib_.bitCount;
        const unsigned mask = (1u << bits) - 1;
        for (int x = 0; x < width; ++x) {
          const std::int64_t bit = std::int64_t{x} * bits;
          const unsigned index = (in[bit / 8] >> (8 - bits - bit % 8)) & mask;
          out[x] = dib_.palette[index];
        }
        break;
      }
      case 16:
        for (int x = 0; x < width; ++x) out[x] = Masked(Little16(in + 2 * x));
        break;
      case 24:
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* p = in + 3 * x;
          out[x] = 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        }
        break;
      default:
        for (int x = 0; x < width; ++x) out[x] = Masked(Little32(in + 4 * x));
        break;
    }
  }

 private:
  std::uint32_t Masked(std::uint32_t pixel) const {
    const auto& c = dib_.channels;
    const std::uint32_t alpha = c[3].mask() != 0 ? c[3].Of(pixel) : 255;
    return alpha << 24 | c[0].Of(pixel) << 16 | c[1].Of(pixel) << 8 | c[2].Of(pixel);
  }

  const Dib& dib_;
};

// The rows after the header; with `icon`, the AND mask after them. Every pixel is written or the
// picture is null.
RgbPicture ReadRows(ByteReader& in, const Dib& dib, bool icon) {
  const std::int64_t rowBytes = RowBytes(dib.width, dib.bitCount);
  const std::int64_t maskRowBytes = icon ? RowBytes(dib.width, 1) : 0;
  const std::int64_t remaining = in.Remaining();
  // Checked before the allocation, so a short file claiming a huge picture costs nothing.
  if (remaining >= 0 && remaining / (rowBytes + maskRowBytes) < dib.height) return {};

  RgbPicture picture = AllocatePicture(dib.width, dib.height);
  picture.hasAlpha = icon || dib.channels[3].mask() != 0;
  const PixelDecoder decoder(dib);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(rowBytes, maskRowBytes)));
  for (int y = 0; y < dib.height; ++y) {
    if (!in.Read(row.data(), rowBytes)) return {};
    decoder.Row(row.data(), picture.Row(dib.topDown ? y : dib.height - 1 - y));
  }
  for (int y = 0; icon && y < dib.height; ++y) {
    if (!in.Read(row.data(), maskRowBytes)) return {};
    std::uint32_t* out = picture.Row(dib.height - 1 - y);
    for (int x = 0; x < dib.width; ++x) {
      if ((row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) out[x] &= 0x00FFFFFFu;
    }
  }
  return picture;
}

}  // namespace

bool IsOwnBmpVariant(std::span<const std::uint8_t> start) {
  if (start.size() < 34 || start[0] != 'B' || start[1] != 'M') return false;
  const std::uint8_t* info = start.data() + kFileHeaderSize;
  const int bitCount = Little16(info + 14);
  const std::uint32_t compression = Little32(info + 16);
  return KnownHeaderSize(Little32(info)) && (bitCount == 16 || bitCount == 32) &&
         (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields);
}

RgbPicture ReadBmp(ByteSource& source) {
  ByteReader in(source);
  std::array<std::uint8_t, kFileHeaderSize> fileHeader{};
  if (!in.Read(fileHeader.data(), kFileHeaderSize) || fileHeader[0] != 'B' ||
      fileHeader[1] != 'M') {
    return {};
  }
  Dib dib;
  if (!ReadHeader(in, false, dib)) return {};
  // The rows start at the data offset, unless it points back into what was read.
  const std::int64_t gap = std::int64_t{Little32(fileHeader.data() + 10)} - in.Position();
  if (gap > 0 && !in.Skip(gap)) return {};
  return ReadRows(in, dib, false);
}

RgbPicture ReadIconBmp(std::span<const std::uint8_t> image) {
  MemoryByteSource source(image);
  ByteReader in(source);
  Dib dib;
  if (!ReadHeader(in, true, dib)) return {};
  return ReadRows(in, dib, true);
}

}  // namespace tonquil
