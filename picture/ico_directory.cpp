#include "ico_directory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "byte_order.h"
#include "picture_limits.h"

namespace tonquil {
namespace {

constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kBmpHeaderBytes = 40;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

int PngChannels(int colourType) {
  switch (colourType) {
    case 0:
      return 1;  // gray
    case 2:
      return 3;  // RGB
    case 3:
      return 1;  // palette
    case 4:
      return 2;  // gray and alpha
    case 6:
      return 4;  // RGBA
    default:
      return 0;
  }
}

// Sizes read the way the decoder reads them: a PNG image by its IHDR; a BMP image by the directory
// unless its byte is 0, then by the BMP header (height there counts the mask too).
IconEntry ReadEntryImage(std::span<const std::uint8_t> file, const std::uint8_t* entry, int type) {
  IconEntry image;
  image.offset = Little32(entry + 12);
  if (image.offset > file.size()) return image;
  const std::uint8_t* header = file.data() + image.offset;
  const std::size_t got = std::min(kBmpHeaderBytes, file.size() - image.offset);
  if (got >= 26 && std::memcmp(header, kPngSignature.data(), kPngSignature.size()) == 0) {
    image.png = true;
    if (std::memcmp(header + 12, "IHDR", 4) != 0) return image;
    image.width = Big32(header + 16);
    image.height = Big32(header + 20);
    image.depth = header[24] * PngChannels(header[25]);
    return image;
  }
  if (got != kBmpHeaderBytes) return image;
  const std::uint16_t bitCount = Little16(header + 14);
  image.width = entry[0] != 0 ? entry[0] : Little32(header + 4);
  image.height = entry[1] != 0 ? entry[1] : Little32(header + 8) / 2;
  // In a cursor the directory's bit-count field holds the hot spot.
  const std::uint16_t listedBits = type == kIconType ? Little16(entry + 6) : 0;
  image.depth = bitCount != 0 ? bitCount : listedBits;
  return image;
}

}  // namespace

std::optional<std::vector<IconEntry>> ReadIconDirectory(std::span<const std::uint8_t> file,
                                                        int type) {
  if (file.size() < kDirectoryHeaderSize || Little16(file.data()) != 0 ||
      Little16(file.data() + 2) != type) {
    return std::nullopt;
  }
  const std::size_t count = Little16(file.data() + 4);
  if (file.size() - kDirectoryHeaderSize < count * kEntrySize) return std::nullopt;

  std::vector<IconEntry> images;
  images.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = file.data() + kDirectoryHeaderSize + i * kEntrySize;
    images.push_back(ReadEntryImage(file, entry, type));
  }
  return images;
}

std::vector<int> IconTryOrder(const std::vector<IconEntry>& entries) {
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const IconEntry& entry = entries[static_cast<std::size_t>(i)];
    if (FitsPictureLimit(entry.width, entry.height)) order.push_back(i);
  }
  const auto rank = [&](int i) {
    const IconEntry& entry = entries[static_cast<std::size_t>(i)];
    return std::make_tuple(entry.width * entry.height, entry.depth);
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) > rank(b); });
  return order;
}

}  // namespace tonquil
