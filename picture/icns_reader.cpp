#include "icns_reader.h"

#include <cstring>
#include <string_view>

#include "byte_order.h"
#include "icns_entries.h"
#include "picture_limits.h"

namespace tonquil {
namespace {

constexpr std::size_t kEntryHeader = 8;

struct PackedType {
  std::string_view image;
  std::string_view mask;
  int side;
};

constexpr PackedType kPackedTypes[] = {
    {"is32", "s8mk", 16}, {"il32", "l8mk", 32}, {"ih32", "h8mk", 48}, {"it32", "t8mk", 128}};

struct Entry {
  std::string_view type;
  std::span<const std::uint8_t> data;
};

std::vector<Entry> EntriesOf(std::span<const std::uint8_t> file) {
  std::vector<Entry> entries;
  for (std::size_t offset = kEntryHeader; offset + kEntryHeader <= file.size();) {
    const std::size_t length = Big32(file.data() + offset + 4);
    entries.push_back({std::string_view(reinterpret_cast<const char*>(file.data() + offset), 4),
                       file.subspan(offset + kEntryHeader, length - kEntryHeader)});
    offset += length;
  }
  return entries;
}

// The red, green and blue planes one after the other, each run-length packed.
RgbPicture UnpackPlanes(std::span<const std::uint8_t> data, int side,
                        std::span<const std::uint8_t> mask) {
  const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  if (data.size() >= 3 * pixels) return {};  // stored unpacked: left to the others
  RgbPicture picture = AllocatePicture(side, side);
  std::uint32_t* out = picture.pixels.get();
  for (std::size_t i = 0; i < pixels; ++i)
    out[i] = mask.size() >= pixels ? mask[i] << 24 : 0xFF000000u;
  picture.hasAlpha = mask.size() >= pixels;
  std::size_t position = 0;
  for (int plane = 0; plane < 3; ++plane) {
    const int shift = 16 - 8 * plane;
    for (std::size_t filled = 0; filled < pixels;) {
      if (position >= data.size()) return {};
      const std::uint8_t control = data[position++];
      const bool run = control >= 0x80;
      const std::size_t count = run ? control - 125u : control + 1u;
      if (position + (run ? 1 : count) > data.size()) return {};
      for (std::size_t i = 0; i < count && filled < pixels; ++i, ++filled) {
        out[filled] |= static_cast<std::uint32_t>(data[run ? position : position + i]) << shift;
      }
      position += run ? 1 : count;
    }
  }
  return picture;
}

bool IsPng(std::span<const std::uint8_t> data) {
  return data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1A\n", 8) == 0;
}

}  // namespace

RgbPicture ReadLargestIcns(
    std::span<const std::uint8_t> file,
    const std::function<RgbPicture(std::span<const std::uint8_t>)>& decodePng) {
  const auto kept = IcnsImageEntries(file);
  if (!kept) return {};
  const std::vector<Entry> entries = EntriesOf(*kept);
  RgbPicture best;
  std::int64_t bestArea = 0;
  for (const Entry& entry : entries) {
    RgbPicture picture;
    if (IsPng(entry.data)) {
      picture = decodePng(entry.data);
    } else {
      for (const PackedType& packed : kPackedTypes) {
        if (entry.type != packed.image) continue;
        std::span<const std::uint8_t> mask;
        for (const Entry& other : entries) {
          if (other.type == packed.mask) mask = other.data;
        }
        // it32 data begins with four bytes of zero before the planes.
        const std::size_t skip = packed.image == "it32" ? 4 : 0;
        if (entry.data.size() >= skip)
          picture = UnpackPlanes(entry.data.subspan(skip), packed.side, mask);
      }
    }
    if (picture.IsNull() || !FitsPictureLimit(picture.width, picture.height)) continue;
    const std::int64_t area = std::int64_t{picture.width} * picture.height;
    if (area > bestArea) {
      best = std::move(picture);
      bestArea = area;
    }
  }
  return best;
}

}  // namespace tonquil
