#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tonquil {

// One image listed by an icon or cursor file, its size as the image's own header gives it (the
// directory's byte-wide size fields cannot say more than 256). 0 x 0 when that header is
// unreadable.
struct IconEntry {
  std::int64_t width = 0;
  std::int64_t height = 0;
  int depth = 0;             // bits per pixel
  std::uint32_t offset = 0;  // where the image starts in the file
  std::uint32_t size = 0;    // its bytes, as the directory gives them
  // The bytes a decoder may read: up to the next image or the file's end, since the directories
  // of real cursors understate the size.
  std::uint32_t room = 0;
  bool png = false;  // a PNG file rather than a BMP image
  // False for an image passed over unread: its bytes lie outside the file or in the directory,
  // overlap another image's, or are those of an image listed before.
  bool readable = true;
};

inline constexpr int kIconType = 1;
inline constexpr int kCursorType = 2;

// The images of an ICO (type 1) or CUR (type 2) file, in directory order; nullopt when the file
// does not start with a directory of `type`.
std::optional<std::vector<IconEntry>> ReadIconDirectory(std::span<const std::uint8_t> file,
                                                        int type);

// The order in which the images are tried: the largest first (pixel area, then colour depth),
// those above the picture limit and those not readable left out.
std::vector<int> IconTryOrder(const std::vector<IconEntry>& entries);

// Where a decoder reads one image: its room; nothing for an image not readable. The rooms of
// the images tried never overlap, so trying them all reads the file at most once.
std::span<const std::uint8_t> IconEntryData(std::span<const std::uint8_t> file,
                                            const IconEntry& entry);

}  // namespace tonquil
