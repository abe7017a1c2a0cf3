#include "icns_entries.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "byte_order.h"

namespace tonquil {
namespace {

constexpr std::size_t kEntryHeader = 8;  // a four-letter type and a big-endian length

// The image and mask types. Unpacked classic images need `rawBytes` of data; packed 24-bit ones
// have `packedPixels` per plane; 0 means the decoder checks the content itself.
struct EntryType {
  std::string_view type;
  std::size_t rawBytes;
  std::size_t packedPixels;
};

constexpr EntryType kImageTypes[] = {
    {"ICN#", 256, 0},   {"icm#", 48, 0},   {"ics#", 64, 0},   {"ich#", 576, 0},  {"icm4", 96, 0},
    {"ics4", 128, 0},   {"icl4", 512, 0},  {"ich4", 1152, 0}, {"icm8", 192, 0},  {"ics8", 256, 0},
    {"icl8", 1024, 0},  {"ich8", 2304, 0}, {"s8mk", 256, 0},  {"l8mk", 1024, 0}, {"h8mk", 2304, 0},
    {"t8mk", 16384, 0}, {"is32", 0, 256},  {"il32", 0, 1024}, {"ih32", 0, 2304}, {"it32", 0, 16384},
    {"icp4", 0, 0},     {"icp5", 0, 0},    {"icp6", 0, 0},    {"ic04", 0, 0},    {"ic05", 0, 0},
    {"ic07", 0, 0},     {"ic08", 0, 0},    {"ic09", 0, 0},    {"ic10", 0, 0},    {"ic11", 0, 0},
    {"ic12", 0, 0},     {"ic13", 0, 0},    {"ic14", 0, 0},    {"icsb", 0, 0},    {"icsB", 0, 0},
    {"sb24", 0, 0},     {"SB24", 0, 0},
};

const EntryType* FindImageType(std::string_view type) {
  for (const EntryType& known : kImageTypes) {
    if (type == known.type) return &known;
  }
  return nullptr;
}

// True when the packed red, green and blue planes each cover every pixel.
bool PackedPlanesComplete(const std::uint8_t* data, std::size_t length, std::size_t pixels) {
  if (length >= 3 * pixels) return true;  // stored unpacked
  std::size_t position = 0;
  for (int plane = 0; plane < 3; ++plane) {
    for (std::size_t filled = 0; filled < pixels;) {
      if (position >= length) return false;
      const std::uint8_t control = data[position++];
      const std::size_t count = control >= 0x80 ? control - 125u : control + 1u;
      const std::size_t bytes = control >= 0x80 ? 1 : count;
      if (position + bytes > length) return false;
      position += bytes;
      filled += count;
    }
  }
  return true;
}

void AppendBig32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> IcnsImageEntries(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  // Qt's decoder reads entries even without the file's own header; a real file always has one.
  if (size < kEntryHeader || std::memcmp(file.data(), "icns", 4) != 0) return std::nullopt;

  std::vector<std::uint8_t> kept(file.begin(), file.begin() + kEntryHeader);
  for (std::size_t offset = kEntryHeader; offset + kEntryHeader <= size;) {
    const std::uint8_t* entry = file.data() + offset;
    const std::size_t length = Big32(entry + 4);
    if (length < kEntryHeader || length > size - offset) return std::nullopt;
    offset += length;
    const std::string_view type(reinterpret_cast<const char*>(entry), 4);
    const EntryType* known = FindImageType(type);
    if (known == nullptr) continue;
    const std::size_t dataLength = length - kEntryHeader;
    if (dataLength < known->rawBytes) return std::nullopt;
    if (known->packedPixels > 0) {
      // it32 data begins with four bytes of zero before the planes.
      const std::size_t skip = type == "it32" ? 4 : 0;
      if (dataLength < skip || !PackedPlanesComplete(entry + kEntryHeader + skip, dataLength - skip,
                                                     known->packedPixels)) {
        return std::nullopt;
      }
    }
    kept.insert(kept.end(), entry, entry + length);
  }
  std::vector<std::uint8_t> length;
  AppendBig32(length, static_cast<std::uint32_t>(kept.size()));
  std::copy(length.begin(), length.end(), kept.begin() + 4);
  return kept;
}

}  // namespace tonquil
