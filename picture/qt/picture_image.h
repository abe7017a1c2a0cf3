#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <span>

#include "rgb_picture.h"

namespace tonquil {

// The picture as an opaque Format_RGB32 image (transparency drawn over white) that takes over
// its pixels without a copy. Null for a null picture.
QImage ToQImage(RgbPicture picture);

inline std::span<const std::uint8_t> BytesOf(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
          static_cast<std::size_t>(bytes.size())};
}

}  // namespace tonquil
