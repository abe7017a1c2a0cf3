/*
 * Decodes the largest image of an ICNS file held in memory. EntriesOf splits the file into typed
 * entries. CandidatesOf keeps the first entry of each known image type with its pixel size and
 * ranks them by area, then depth. ReadLargestIcns tries them in that order through IcnsDecoder,
 * which dispatches on the type's kind and finds mask entries by name among the same entries. A
 * failing candidate is passed over, and the read throws only when none decodes or the budget
 * refuses the rest.
 */
#include "picture/icns_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "picture/byte_order.h"
#include "picture/format_signature.h"
#include "picture/mac_palettes.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"

namespace tonquil {
namespace {

constexpr std::size_t kEntryHeader = 8;  // a four-letter type and a big-endian length

// kArgbOrPng entries hold either "ARGB"-tagged packed planes or a PNG. kPng entries must hold a
// PNG, and other content is dropped in CandidatesOf.
enum class Kind { kOneBit, kOneBitMasked, kFourBit, kEightBit, kPacked, kArgbOrPng, kPng };

struct ImageType {
  std::string_view type;
  Kind kind;
  int width;
  int height;
  std::string_view mask;  // the entry that masks this one, if any
};

// Width and height 0 mark types whose size comes only from their PNG header, read in CandidatesOf.
// The icm types are 16 wide and 12 high.
constexpr ImageType kImageTypes[] = {
    {"ICON", Kind::kOneBit, 32, 32, ""},
    {"ICN#", Kind::kOneBitMasked, 32, 32, ""},
    {"icm#", Kind::kOneBitMasked, 16, 12, ""},
    {"ics#", Kind::kOneBitMasked, 16, 16, ""},
    {"ich#", Kind::kOneBitMasked, 48, 48, ""},
    {"icm4", Kind::kFourBit, 16, 12, "icm#"},
    {"ics4", Kind::kFourBit, 16, 16, "ics#"},
    {"icl4", Kind::kFourBit, 32, 32, "ICN#"},
    {"ich4", Kind::kFourBit, 48, 48, "ich#"},
    {"icm8", Kind::kEightBit, 16, 12, "icm#"},
    {"ics8", Kind::kEightBit, 16, 16, "ics#"},
    {"icl8", Kind::kEightBit, 32, 32, "ICN#"},
    {"ich8", Kind::kEightBit, 48, 48, "ich#"},
    {"is32", Kind::kPacked, 16, 16, "s8mk"},
    {"il32", Kind::kPacked, 32, 32, "l8mk"},
    {"ih32", Kind::kPacked, 48, 48, "h8mk"},
    {"it32", Kind::kPacked, 128, 128, "t8mk"},
    {"ic04", Kind::kArgbOrPng, 16, 16, ""},
    {"ic05", Kind::kArgbOrPng, 32, 32, ""},
    {"icsb", Kind::kArgbOrPng, 18, 18, ""},
    {"icp4", Kind::kPng, 0, 0, ""},
    {"icp5", Kind::kPng, 0, 0, ""},
    {"icp6", Kind::kPng, 0, 0, ""},
    {"ic07", Kind::kPng, 0, 0, ""},
    {"ic08", Kind::kPng, 0, 0, ""},
    {"ic09", Kind::kPng, 0, 0, ""},
    {"ic10", Kind::kPng, 0, 0, ""},
    {"ic11", Kind::kPng, 0, 0, ""},
    {"ic12", Kind::kPng, 0, 0, ""},
    {"ic13", Kind::kPng, 0, 0, ""},
    {"ic14", Kind::kPng, 0, 0, ""},
    {"icsB", Kind::kPng, 0, 0, ""},
    {"sb24", Kind::kPng, 0, 0, ""},
    {"SB24", Kind::kPng, 0, 0, ""},
};

const ImageType* FindImageType(std::string_view type) {
  for (const ImageType& known : kImageTypes) {
    if (type == known.type) return &known;
  }
  return nullptr;
}

struct Entry {
  std::string_view type;
  std::span<const std::uint8_t> data;
};

// The entries in file order; nullopt when one claims more bytes than the file holds.
std::optional<std::vector<Entry>> EntriesOf(std::span<const std::uint8_t> file) {
  // Entries start after the 8-byte file header, whose length field is not consulted. Scanning
  // stops once fewer than 8 bytes remain, and those trailing bytes are ignored.
  if (file.size() < kEntryHeader || std::memcmp(file.data(), "icns", 4) != 0) return std::nullopt;
  std::vector<Entry> entries;
  for (std::size_t offset = kEntryHeader; offset + kEntryHeader <= file.size();) {
    const std::size_t length = Big32(file.data() + offset + 4);
    // An entry's length counts its own 8-byte header, so anything below 8 is invalid. Comparing
    // against size minus offset cannot overflow because offset never exceeds the size here.
    if (length < kEntryHeader || length > file.size() - offset) return std::nullopt;
    entries.push_back({std::string_view(reinterpret_cast<const char*>(file.data() + offset), 4),
                       file.subspan(offset + kEntryHeader, length - kEntryHeader)});
    offset += length;
  }
  return entries;
}

// 24 bytes reach the end of IHDR's big-endian width and height, at offsets 16 and 20, which
// CandidatesOf reads.
bool IsPng(std::span<const std::uint8_t> data) {
  return data.size() >= 24 && std::memcmp(data.data(), "\x89PNG\r\n\x1A\n", 8) == 0 &&
         std::memcmp(data.data() + 12, "IHDR", 4) == 0;
}

bool IsArgb(std::span<const std::uint8_t> data) {
  return data.size() >= 4 && std::memcmp(data.data(), "ARGB", 4) == 0;
}

std::size_t PixelsOf(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// `planes` planes of `pixels` bytes each, run-length packed one after the other, into `out`
// (a plane's byte goes to bits `shifts[plane]`). False when the data ends before the planes do.
bool UnpackPlanes(std::span<const std::uint8_t> data, std::size_t pixels,
                  std::span<const int> shifts, std::uint32_t* out) {
  std::size_t position = 0;
  for (const int shift : shifts) {
    for (std::size_t filled = 0; filled < pixels;) {
      if (position >= data.size()) return false;
      const std::uint8_t control = data[position++];
      const bool run = control >= 0x80;
      // A control of 0x80 or more is a run: one byte repeated control minus 125 times, so 0x80
      // gives 3 and 0xFF gives 130. Below 0x80, control plus 1 literal bytes follow, so 0x00 gives
      // 1 and 0x7F gives 128.
      const std::size_t count = run ? control - 125u : control + 1u;
      // The run's single byte, or all its literal bytes, must be present before any is read.
      if (position + (run ? 1 : count) > data.size()) return false;
      // A run reaching past the plane's last pixel is cut short there, but position still advances
      // past all its bytes, so the next plane starts after them.
      for (std::size_t i = 0; i < count && filled < pixels; ++i, ++filled) {
        // Bits are ORed in, so each target byte must start at zero. Packed seeds only the alpha
        // byte, and Argb zeroes every pixel.
        out[filled] |= static_cast<std::uint32_t>(data[run ? position : position + i]) << shift;
      }
      position += run ? 1 : count;
    }
  }
  return true;
}

// Bit `i` of a row-major 1-bit plane, most significant bit first.
bool BitAt(const std::uint8_t* plane, std::size_t i) { return (plane[i / 8] >> (7 - i % 8)) & 1; }

class IcnsDecoder {
 public:
  // Only references are kept, so the entries and decodePng must outlive the decoder, as they do as
  // ReadLargestIcns's locals.
  IcnsDecoder(const std::vector<Entry>& entries,
              const std::function<RgbPicture(std::span<const std::uint8_t>)>& decodePng)
      : entries_(entries), decodePng_(decodePng) {}

  RgbPicture Decode(const ImageType& type, std::span<const std::uint8_t> data) const {
    switch (type.kind) {
      case Kind::kOneBit:
      case Kind::kOneBitMasked:
        return OneBit(type, data);
      case Kind::kFourBit:
      case Kind::kEightBit:
        return Indexed(type, data);
      case Kind::kPacked:
        return Packed(type, data);
      case Kind::kArgbOrPng:
        // ARGB planes start after the 4-byte "ARGB" tag. Data without the tag falls through and is
        // tried as PNG.
        if (IsArgb(data)) return Argb(type, data.subspan(4));
        [[fallthrough]];
      case Kind::kPng:
        if (IsPng(data)) return decodePng_(data);
        break;
    }
    // Data that is neither ARGB nor PNG for its kind ends here.
    throw PictureLoadError();
  }

 private:
  // The data of the first entry of `type`; empty when there is none.
  std::span<const std::uint8_t> First(std::string_view type) const {
    // An empty mask name, as the table gives unmasked types, finds no entry.
    if (type.empty()) return {};
    for (const Entry& entry : entries_) {
      if (entry.type == type) return entry.data;
    }
    return {};
  }

  // 1 is black; a masked entry's mask follows its image, 1 there being opaque.
  static RgbPicture OneBit(const ImageType& type, std::span<const std::uint8_t> data) {
    const std::size_t pixels = PixelsOf(type.width, type.height);
    const bool masked = type.kind == Kind::kOneBitMasked;
    // A masked entry holds the image bits, then as many mask bits. For 32 by 32 that is 128 bytes,
    // or 256 with the mask.
    if (data.size() < (masked ? 2 : 1) * pixels / 8) throw PictureLoadError();
    RgbPicture picture = AllocatePicture(type.width, type.height);
    picture.hasAlpha = masked;
    for (std::size_t i = 0; i < pixels; ++i) {
      // Pixels are 0xAARRGGBB: set bits are black, clear bits white, with alpha in the top byte.
      const std::uint32_t colour = BitAt(data.data(), i) ? 0x000000u : 0xFFFFFFu;
      const bool opaque = !masked || BitAt(data.data() + pixels / 8, i);
      picture.pixels[i] = (opaque ? 0xFF000000u : 0) | colour;
    }
    return picture;
  }

  RgbPicture Indexed(const ImageType& type, std::span<const std::uint8_t> data) const {
    const std::size_t pixels = PixelsOf(type.width, type.height);
    const bool four = type.kind == Kind::kFourBit;
    // Four-bit data packs two pixels per byte, high nibble first. 16 by 12 gives 192 pixels, so 96
    // bytes are needed.
    if (data.size() < (four ? pixels / 2 : pixels)) throw PictureLoadError();
    // The 1-bit entry of the same size holds the mask in its second half.
    const std::span<const std::uint8_t> mask = First(type.mask);
    // A mask entry missing or too short leaves the picture opaque instead of failing it.
    const bool masked = mask.size() >= 2 * pixels / 8;
    RgbPicture picture = AllocatePicture(type.width, type.height);
    picture.hasAlpha = masked;
    for (std::size_t i = 0; i < pixels; ++i) {
      std::uint32_t colour = 0;
      if (four) {
        const std::uint8_t pair = data[i / 2];
        colour = MacPalette16()[i % 2 == 0 ? pair >> 4 : pair & 0x0F];
      } else {
        colour = MacPalette256()[data[i]];
      }
      // pixels / 8 skips the 1-bit entry's image half and reaches its mask half.
      const bool opaque = !masked || BitAt(mask.data() + pixels / 8, i);
      picture.pixels[i] = (opaque ? 0xFF000000u : 0) | colour;
    }
    return picture;
  }

  // Red, green and blue planes, packed; it32 data begins with four bytes of zero.
  RgbPicture Packed(const ImageType& type, std::span<const std::uint8_t> data) const {
    const std::size_t pixels = PixelsOf(type.width, type.height);
    if (type.type == "it32") {
      if (data.size() < 4) throw PictureLoadError();
      data = data.subspan(4);
    }
    const std::span<const std::uint8_t> mask = First(type.mask);
    // The 8-bit mask gives one alpha byte per pixel. If it holds fewer bytes than pixels, it is
    // ignored and the picture is opaque.
    const bool masked = mask.size() >= pixels;
    RgbPicture picture = AllocatePicture(type.width, type.height);
    picture.hasAlpha = masked;
    for (std::size_t i = 0; i < pixels; ++i) {
      // Alpha is seeded first, because UnpackPlanes only ORs red, green and blue into the low 24
      // bits.
      picture.pixels[i] = masked ? std::uint32_t{mask[i]} << 24 : 0xFF000000u;
    }
    constexpr int kShifts[] = {16, 8, 0};
    // A plane that runs out of data fails the whole entry, so a partial picture is never returned.
    if (!UnpackPlanes(data, pixels, kShifts, picture.pixels.get())) throw PictureLoadError();
    return picture;
  }

  // Alpha, red, green and blue planes, packed.
  static RgbPicture Argb(const ImageType& type, std::span<const std::uint8_t> data) {
    const std::size_t pixels = PixelsOf(type.width, type.height);
    RgbPicture picture = AllocatePicture(type.width, type.height);
    picture.hasAlpha = true;
    // All four bytes start at zero, because UnpackPlanes ORs every plane in, alpha included.
    std::fill(picture.pixels.get(), picture.pixels.get() + pixels, 0u);
    constexpr int kShifts[] = {24, 16, 8, 0};
    if (!UnpackPlanes(data, pixels, kShifts, picture.pixels.get())) throw PictureLoadError();
    return picture;
  }

  const std::vector<Entry>& entries_;
  const std::function<RgbPicture(std::span<const std::uint8_t>)>& decodePng_;
};

struct Candidate {
  const ImageType* type;
  std::span<const std::uint8_t> data;
  std::int64_t area;
  int depth;
};

// Depth only breaks ties between equal areas. Packed, ARGB and PNG entries all count as 32,
// whatever the PNG's own depth.
int DepthOf(Kind kind) {
  switch (kind) {
    case Kind::kOneBit:
    case Kind::kOneBitMasked:
      return 1;
    case Kind::kFourBit:
      return 4;
    case Kind::kEightBit:
      return 8;
    default:
      return 32;
  }
}

// The first entry of each image type, with the size its type or its PNG header gives.
std::vector<Candidate> CandidatesOf(const std::vector<Entry>& entries) {
  std::vector<Candidate> candidates;
  for (const Entry& entry : entries) {
    const ImageType* type = FindImageType(entry.type);
    if (type == nullptr) continue;
    // Only the first entry of a type counts, so repeated entries add no extra decoding.
    const auto seen = [&](const Candidate& c) { return c.type == type; };
    if (std::any_of(candidates.begin(), candidates.end(), seen)) continue;
    std::int64_t width = type->width;
    std::int64_t height = type->height;
    // A PNG's IHDR size overrides the type's nominal size, even for types that have a fixed size,
    // such as ic04.
    if (IsPng(entry.data)) {
      width = Big32(entry.data.data() + 16);
      height = Big32(entry.data.data() + 20);
    } else if (type->kind == Kind::kPng) {
      continue;  // JPEG 2000 or unknown content
    }
    // Entries over the picture limit are dropped before any decoding. Width times height cannot
    // overflow here, since both come from 32-bit values.
    if (!FitsPictureLimit(width, height)) continue;
    candidates.push_back({type, entry.data, width * height, DepthOf(type->kind)});
  }
  // Sorts descending by area, then depth, keeping file order among equals. For example, il32
  // (1024, 32) comes before icl8 (1024, 8), which comes before ics8 (256, 8).
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    return std::tie(a.area, a.depth) > std::tie(b.area, b.depth);
  });
  return candidates;
}

}  // namespace

RgbPicture ReadLargestIcns(
    std::span<const std::uint8_t> file,
    const std::function<RgbPicture(std::span<const std::uint8_t>)>& decodePng) {
  const auto entries = EntriesOf(file);
  if (!entries) throw PictureLoadError();
  const IcnsDecoder decoder(*entries, decodePng);
  TryBudget budget;
  for (const Candidate& candidate : CandidatesOf(*entries)) {
    // A candidate the budget refuses is skipped, but smaller ones after it may still be tried.
    if (!budget.Take(candidate.area)) continue;
    try {
      RgbPicture picture = decoder.Decode(*candidate.type, candidate.data);
      // The decoded size is checked again, since a PNG decoder's result need not match the IHDR
      // read earlier.
      if (FitsPictureLimit(picture.width, picture.height)) return picture;
    } catch (const PictureLoadError&) {
      // An image that does not decode is only passed over.
    }
  }
  throw PictureLoadError();
}

bool IsIcnsStart(std::span<const std::uint8_t> start) {
  return StartsWith(start, {'i', 'c', 'n', 's'});
}

// Looks only at the ranking and decodes nothing, so this area may belong to an image that later
// fails to decode.
std::int64_t LargestIcnsArea(std::span<const std::uint8_t> file) {
  const auto entries = EntriesOf(file);
  if (!entries) return 0;
  const std::vector<Candidate> candidates = CandidatesOf(*entries);
  return candidates.empty() ? 0 : candidates.front().area;
}

}  // namespace tonquil
