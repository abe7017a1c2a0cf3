#pragma once

#include <QImage>

namespace tonquil {

// The picture as Format_RGB32 with every pixel opaque, transparency composited over white.
// Works in place where the format allows; null when a conversion cannot allocate.
QImage ToOpaqueRgb32(QImage image);

}  // namespace tonquil
