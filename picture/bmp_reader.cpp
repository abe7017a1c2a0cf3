#include "picture/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <vector>

#include "picture/bmp_runs.h"
#include "picture/byte_order.h"
#include "picture/format_signature.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"

namespace tonquil {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::size_t kLargestHeader = 124;    // BITMAPV5HEADER
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, 3-byte colours
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kOs2Rle24 = 4;  // OS/2's 24-bit runs; JPEG in a Windows header
constexpr std::uint32_t kAlphaBitFields = 6;

// Windows' headers, and OS/2 2.x's of 16 and 64 bytes.
bool KnownHeaderSize(std::uint32_t size) {
  return size == kCoreHeaderSize || size == 16 || size == 40 || size == 52 || size == 56 ||
         size == 64 || size == 108 || size == 124;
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
  std::uint32_t compression = kRgb;
  std::array<Channel, 4> channels;  // red, green, blue, alpha
  // Alpha that an uncompressed picture's header names counts only if some pixel uses it.
  bool alphaOnlyIfAny = false;
  std::vector<std::uint32_t> palette;
};

std::int64_t RowBytes(int width, int bitCount) {
  return (std::int64_t{width} * bitCount + 31) / 32 * 4;
}

// Masks as the compression names them: the standard 5-5-5 and 8-8-8 layouts when uncompressed.
// In an icon, the high byte of an uncompressed 32-bit pixel is alpha.
bool ReadMasks(ByteReader& in, const std::uint8_t* header, std::uint32_t headerSize,
               std::uint32_t compression, bool icon, Dib& dib) {
  std::array<std::uint32_t, 4> masks{};
  if (compression == kRgb) {
    if (dib.bitCount == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
    if (dib.bitCount == 32) masks = {0xFF0000, 0x00FF00, 0x0000FF, icon ? 0xFF000000 : 0};
    // A header with an alpha mask field may name the bits the standard layout leaves free as
    // alpha; any other mask there contradicts the layout.
    if (headerSize >= 56 && !icon) {
      const std::uint32_t alpha = Little32(header + 52);
      const std::uint32_t free = dib.bitCount == 16 ? 0x8000 : 0xFF000000;
      if (alpha != 0 && alpha != free) return false;
      masks[3] = alpha;
      dib.alphaOnlyIfAny = alpha != 0;
    }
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

// The colour table: `count` entries of `entrySize` bytes, of which the first 2^bitCount are used
// (a longer table is read past). Refused when the file does not hold the table it claims.
bool ReadPalette(ByteReader& in, std::int64_t count, int entrySize, Dib& dib) {
  const std::int64_t remaining = in.Remaining();
  if (remaining >= 0 && remaining / entrySize < count) return false;
  const std::int64_t full = std::int64_t{1} << dib.bitCount;
  const std::int64_t used = std::min(count, full);
  std::vector<std::uint8_t> table(static_cast<std::size_t>(used * entrySize));
  if (!in.Read(table.data(), static_cast<std::int64_t>(table.size()))) return false;
  if (!in.Skip((count - used) * entrySize)) return false;
  // Indexes past a short table show black.
  dib.palette.assign(static_cast<std::size_t>(full), 0xFF000000u);
  for (std::int64_t i = 0; i < used; ++i) {
    const std::uint8_t* entry = table.data() + i * entrySize;
    dib.palette[static_cast<std::size_t>(i)] =
        0xFF000000u | std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
  }
  return true;
}

// The header from its size field on, then masks and colour table. `dataOffset` is where the file
// header says the rows start (0 in an icon, which has no file header).
bool ReadHeader(ByteReader& in, bool icon, std::int64_t dataOffset, Dib& dib) {
  std::array<std::uint8_t, kLargestHeader> header{};
  if (!in.Read(header.data(), 4)) return false;
  const std::uint32_t headerSize = Little32(header.data());
  if (!KnownHeaderSize(headerSize) || !in.Read(header.data() + 4, headerSize - 4)) return false;
  const bool core = headerSize == kCoreHeaderSize;
  const bool os2 = core || headerSize == 16 || headerSize == 64;
  std::int32_t width = 0;
  std::int32_t height = 0;
  int planes = 0;
  std::uint32_t coloursUsed = 0;
  if (core) {
    width = Little16(header.data() + 4);
    height = Little16(header.data() + 6);
    planes = Little16(header.data() + 8);
    dib.bitCount = Little16(header.data() + 10);
  } else {
    // Fields past a short OS/2 2.x header are 0.
    width = static_cast<std::int32_t>(Little32(header.data() + 4));
    height = static_cast<std::int32_t>(Little32(header.data() + 8));
    planes = Little16(header.data() + 12);
    dib.bitCount = Little16(header.data() + 14);
    dib.compression = Little32(header.data() + 16);
    coloursUsed = Little32(header.data() + 32);
  }
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  // An icon's planes field may hold anything; a file's must be 1.
  if (!icon && planes != 1) return false;
  dib.width = width;
  dib.topDown = height < 0;
  dib.height = std::abs(height);
  if (icon) {
    // The height counts the colour rows and the mask rows.
    if (dib.topDown) return false;
    dib.height /= 2;
  }
  if (!FitsPictureLimit(dib.width, dib.height)) return false;
  // OS/2's compression 3 is Huffman, not bit masks; its 4 is 24-bit runs, not JPEG.
  if (os2 && dib.compression > kRle4 && dib.compression != kOs2Rle24) return false;
  if (!os2 && dib.compression == kOs2Rle24) return false;

  const std::uint32_t compression = dib.compression;
  switch (dib.bitCount) {
    case 1:
    case 2:
    case 4:
    case 8: {
      const bool runs = (compression == kRle8 && dib.bitCount == 8) ||
                        (compression == kRle4 && dib.bitCount == 4);
      if (compression != kRgb && !runs) return false;
      // Runs cannot say which way is up: they are bottom-up only.
      if (runs && (dib.topDown || icon)) return false;
      const std::int64_t full = std::int64_t{1} << dib.bitCount;
      std::int64_t count = coloursUsed == 0 ? full : coloursUsed;
      // OS/2 1.x has no count: the table fills the space before the rows, up to its full size.
      if (core && dataOffset > in.Position()) {
        count = std::min(full, (dataOffset - in.Position()) / 3);
      }
      if (!ReadPalette(in, count, core ? 3 : 4, dib)) return false;
      break;
    }
    case 24:
      if (compression != kRgb && compression != kOs2Rle24) return false;
      if (compression == kOs2Rle24 && (dib.topDown || icon)) return false;
      break;
    case 16:
    case 32:
      if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
        return false;
      }
      if (!ReadMasks(in, header.data(), headerSize, compression, icon, dib)) return false;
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
      case 2:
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

// A 32-bit icon image keeps its AND mask only when no pixel carries alpha.
bool AnyAlpha(const RgbPicture& picture) {
  const std::size_t count =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  return std::any_of(picture.pixels.get(), picture.pixels.get() + count,
                     [](std::uint32_t pixel) { return (pixel >> 24) != 0; });
}

void Opaque(RgbPicture& picture) {
  for (int y = 0; y < picture.height; ++y) {
    std::uint32_t* out = picture.Row(y);
    for (int x = 0; x < picture.width; ++x) out[x] |= 0xFF000000u;
  }
}

// The rows after the header; with `icon`, the AND mask after them. Every pixel is written or the
// picture is null.
RgbPicture ReadRows(ByteReader& in, const Dib& dib, bool icon) {
  if (dib.compression == kRle8 || dib.compression == kRle4 || dib.compression == kOs2Rle24) {
    return ReadBmpRuns(in, dib.width, dib.height, dib.bitCount, dib.palette);
  }
  const std::int64_t rowBytes = RowBytes(dib.width, dib.bitCount);
  const std::int64_t maskRowBytes = icon ? RowBytes(dib.width, 1) : 0;
  // An image with alpha of its own may lack the mask that it does not use.
  const bool ownAlpha = dib.channels[3].mask() != 0;
  const std::int64_t remaining = in.Remaining();
  // Checked before the allocation, so a short file claiming a huge picture costs nothing.
  if (remaining >= 0 && remaining / (rowBytes + (ownAlpha ? 0 : maskRowBytes)) < dib.height) {
    throw PictureLoadError();
  }

  RgbPicture picture = AllocatePicture(dib.width, dib.height);
  picture.hasAlpha = icon || ownAlpha;
  const PixelDecoder decoder(dib);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(rowBytes, maskRowBytes)));
  for (int y = 0; y < dib.height; ++y) {
    if (!in.Read(row.data(), rowBytes)) throw PictureLoadError();
    decoder.Row(row.data(), picture.Row(dib.topDown ? y : dib.height - 1 - y));
  }
  if (!icon) {
    if (dib.alphaOnlyIfAny && !AnyAlpha(picture)) Opaque(picture);
    return picture;
  }
  if (ownAlpha) {
    if (AnyAlpha(picture)) return picture;
    Opaque(picture);
  }
  for (int y = 0; y < dib.height; ++y) {
    if (!in.Read(row.data(), maskRowBytes)) throw PictureLoadError();
    std::uint32_t* out = picture.Row(dib.height - 1 - y);
    for (int x = 0; x < dib.width; ++x) {
      if ((row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) out[x] &= 0x00FFFFFFu;
    }
  }
  return picture;
}

}  // namespace

RgbPicture ReadBmp(ByteSource& source) {
  ByteReader in(source);
  std::array<std::uint8_t, kFileHeaderSize> fileHeader{};
  if (!in.Read(fileHeader.data(), kFileHeaderSize) || fileHeader[0] != 'B' ||
      fileHeader[1] != 'M') {
    throw PictureLoadError();
  }
  // A file shorter than its size field says is cut off or lies about itself.
  const std::int64_t sizeField = Little32(fileHeader.data() + 2);
  const std::int64_t remaining = in.Remaining();
  if (remaining >= 0 && sizeField > kFileHeaderSize + remaining) throw PictureLoadError();
  const std::int64_t dataOffset = Little32(fileHeader.data() + 10);
  Dib dib;
  if (!ReadHeader(in, false, dataOffset, dib)) throw PictureLoadError();
  // The rows start at the data offset, unless it points back into what was read.
  const std::int64_t gap = dataOffset - in.Position();
  if (gap > 0 && !in.Skip(gap)) throw PictureLoadError();
  RgbPicture picture = ReadRows(in, dib, false);
  // A pipe's size is known only at its end: the bytes that the size field claims must follow, as
  // they must be in a file.
  if (remaining < 0 && !in.Skip(sizeField - in.Position())) throw PictureLoadError();
  return picture;
}

bool IsBmpStart(std::span<const std::uint8_t> start) { return StartsWith(start, {'B', 'M'}); }

RgbPicture ReadIconBmp(std::span<const std::uint8_t> image) {
  MemoryByteSource source(image);
  ByteReader in(source);
  Dib dib;
  if (!ReadHeader(in, true, 0, dib)) throw PictureLoadError();
  return ReadRows(in, dib, true);
}

}  // namespace tonquil
