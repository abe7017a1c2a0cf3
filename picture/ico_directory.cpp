/*
 * Parses an ICO or CUR directory held in memory into one IconEntry per listed image, reading each
 * image's size and depth from its PNG or BMP header the way the decoder reads them.
 * ReadIconDirectory then runs two passes in order. PassOverSharedBytes marks overlapping images
 * unreadable, then GiveRoom lets each readable image extend to the next readable image's start, so
 * room is measured only between images that survived. IconTryOrder ranks readable entries within
 * the picture limit largest first, and IconEntryData cuts an entry's bytes out of the file.
 */
#include "picture/ico_directory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <tuple>

#include "picture/byte_order.h"
#include "picture/picture_limits.h"

namespace tonquil {
namespace {

constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kBmpHeaderBytes = 40;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Bits per sample times channels gives the depth, so 8 bits with colour type 6 gives 32. An
// unknown colour type gives 0.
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
IconEntry ReadEntryImage(std::span<const std::uint8_t> file, std::size_t directoryEnd,
                         const std::uint8_t* entry, int type) {
  IconEntry image;
  image.size = Little32(entry + 8);
  image.offset = Little32(entry + 12);
  // The image must start past the directory and lie wholly inside the file. The size is compared
  // by subtraction so that offset plus size cannot overflow.
  if (image.offset < directoryEnd || image.offset > file.size() ||
      image.size > file.size() - image.offset) {
    image.readable = false;
    return image;
  }
  const std::uint8_t* header = file.data() + image.offset;
  const std::size_t got = std::min(kBmpHeaderBytes, file.size() - image.offset);
  // 26 bytes reach the bit depth and colour type at offsets 24 and 25.
  if (got >= 26 && std::memcmp(header, kPngSignature.data(), kPngSignature.size()) == 0) {
    image.png = true;
    // A PNG without IHDR in its usual place stays readable, but no size or depth is read from it.
    if (std::memcmp(header + 12, "IHDR", 4) != 0) return image;
    image.width = Big32(header + 16);
    image.height = Big32(header + 20);
    image.depth = header[24] * PngChannels(header[25]);
    return image;
  }
  // A BMP header needs all 40 bytes, or no size or depth is read.
  if (got != kBmpHeaderBytes) return image;
  const std::uint16_t bitCount = Little16(header + 14);
  image.width = entry[0] != 0 ? entry[0] : Little32(header + 4);
  // The header's height is halved because it includes the mask: 64 there gives 32.
  image.height = entry[1] != 0 ? entry[1] : Little32(header + 8) / 2;
  // In a cursor the directory's bit-count field holds the hot spot.
  const std::uint16_t listedBits = type == kIconType ? Little16(entry + 6) : 0;
  // The BMP header's bit count is preferred. When it is 0, the directory's field is used, but only
  // for icons.
  image.depth = bitCount != 0 ? bitCount : listedBits;
  return image;
}

// Images whose bytes overlap are passed over; of images listed twice, the first is kept.
void PassOverSharedBytes(std::vector<IconEntry>& images) {
  std::vector<std::size_t> byOffset(images.size());
  for (std::size_t i = 0; i < byOffset.size(); ++i) byOffset[i] = i;
  const auto range = [&](std::size_t i) {
    return std::make_tuple(images[i].offset, images[i].size, i);
  };
  // Sorting by offset, size, then index puts exact duplicates side by side, with the
  // earlier-listed one first.
  std::sort(byOffset.begin(), byOffset.end(),
            [&](std::size_t a, std::size_t b) { return range(a) < range(b); });
  std::optional<std::size_t> reaching;  // of the images so far, the one that ends last
  for (const std::size_t i : byOffset) {
    IconEntry& image = images[i];
    if (!image.readable) continue;
    if (reaching) {
      IconEntry& before = images[*reaching];
      const std::uint64_t end = std::uint64_t{before.offset} + before.size;
      // For an exact duplicate, only the later-listed copy is dropped, and the earlier one stays
      // readable.
      if (image.offset == before.offset && image.size == before.size) {
        image.readable = false;
        continue;
      }
      // A partial overlap drops both images. With one image at offset 100 of size 50 and another
      // at 120, neither is read.
      if (image.offset < end) {
        image.readable = false;
        before.readable = false;
      }
      // An image lying wholly inside the current reach leaves it unchanged. Otherwise it becomes
      // the new image that ends last.
      if (std::uint64_t{image.offset} + image.size <= end) continue;
    }
    reaching = i;
  }
}

// Each readable image may be read up to where the next one starts.
void GiveRoom(std::vector<IconEntry>& images, std::size_t fileSize) {
  std::vector<std::uint32_t> starts;
  for (const IconEntry& image : images) {
    if (image.readable) starts.push_back(image.offset);
  }
  std::sort(starts.begin(), starts.end());
  for (IconEntry& image : images) {
    if (!image.readable) continue;
    // upper_bound finds the first readable start beyond this one. With readable starts 100 and 300
    // in a 1000-byte file, the rooms are 200 and 700.
    const auto next = std::upper_bound(starts.begin(), starts.end(), image.offset);
    const std::size_t end = next == starts.end() ? fileSize : *next;
    // Room can exceed the listed size, because the image may be read on up to its neighbour's
    // start.
    image.room = static_cast<std::uint32_t>(end - image.offset);
  }
}

}  // namespace

std::optional<std::vector<IconEntry>> ReadIconDirectory(std::span<const std::uint8_t> file,
                                                        int type) {
  if (file.size() < kDirectoryHeaderSize || Little16(file.data()) != 0 ||
      Little16(file.data() + 2) != type) {
    return std::nullopt;
  }
  const std::size_t count = Little16(file.data() + 4);
  // Size is at least 6 here, so the subtraction cannot wrap. At most 65535 entries of 16 bytes are
  // needed.
  if (file.size() - kDirectoryHeaderSize < count * kEntrySize) return std::nullopt;

  std::vector<IconEntry> images;
  images.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = file.data() + kDirectoryHeaderSize + i * kEntrySize;
    images.push_back(ReadEntryImage(file, kDirectoryHeaderSize + count * kEntrySize, entry, type));
  }
  PassOverSharedBytes(images);
  GiveRoom(images, file.size());
  return images;
}

std::vector<int> IconTryOrder(const std::vector<IconEntry>& entries) {
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const IconEntry& entry = entries[static_cast<std::size_t>(i)];
    // Indices refer to the directory's order. Unreadable entries and those over the picture limit
    // are left out.
    if (entry.readable && FitsPictureLimit(entry.width, entry.height)) order.push_back(i);
  }
  const auto rank = [&](int i) {
    const IconEntry& entry = entries[static_cast<std::size_t>(i)];
    return std::make_tuple(entry.width * entry.height, entry.depth);
  };
  // Descending by area, then depth. The stable sort keeps directory order among equals.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) > rank(b); });
  return order;
}

std::span<const std::uint8_t> IconEntryData(std::span<const std::uint8_t> file,
                                            const IconEntry& entry) {
  // An unreadable entry gives an empty span rather than bytes.
  if (!entry.readable) return {};
  return file.subspan(entry.offset, entry.room);
}

}  // namespace tonquil
