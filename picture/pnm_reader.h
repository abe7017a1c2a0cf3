#pragma once

#include <QIODevice>
#include <QImage>

namespace tonquil {

// Reads a portable bitmap, graymap or pixmap (P1 to P6, plain or raw, maxval 1 to 65535) from
// the device's current position into Format_RGB32. Null when the data is not a complete valid
// picture or exceeds the picture limit; nothing large is allocated before the header is checked
// against the limit and against the bytes the device still holds.
QImage ReadPnm(QIODevice& device);

}  // namespace tonquil
