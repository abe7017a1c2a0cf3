#pragma once

#include <QIODevice>
#include <optional>
#include <vector>

namespace tonquil {

// One image listed by an icon or cursor file, its size as the image's own header gives it (the
// directory's byte-wide size fields cannot say more than 256). 0 x 0 when that header is
// unreadable.
struct IconEntry {
  qint64 width = 0;
  qint64 height = 0;
  int depth = 0;  // bits per pixel
};

inline constexpr int kIconType = 1;
inline constexpr int kCursorType = 2;

// The images of an ICO (type 1) or CUR (type 2) file, in directory order; nullopt when the device
// does not start with a directory of `type`.
std::optional<std::vector<IconEntry>> ReadIconDirectory(QIODevice& device, int type);

}  // namespace tonquil
