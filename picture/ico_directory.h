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
  bool png = false;          // a PNG file rather than a BMP image
};

inline constexpr int kIconType = 1;
inline constexpr int kCursorType = 2;

// The images of an ICO (type 1) or CUR (type 2) file, in directory order; nullopt when the file
// does not start with a directory of `type`.
std::optional<std::vector<IconEntry>> ReadIconDirectory(std::span<const std::uint8_t> file,
                                                        int type);

// The order in which the images are tried: the largest first (pixel area, then colour depth),
// those above the picture limit left out.
std::vector<int> IconTryOrder(const std::vector<IconEntry>& entries);

// BMP images of fewer than 32 bits rely on their AND mask for transparency, which Qt's reader
// drops; those are read by ReadIconBmp. 32-bit ones carry alpha of their own.
inline bool IsMaskedBmpEntry(const IconEntry& entry) { return !entry.png && entry.depth != 32; }

}  // namespace tonquil
