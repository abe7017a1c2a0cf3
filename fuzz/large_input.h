#pragma once

#include <QImageReader>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "picture_limits.h"

namespace tonquil::fuzz {

// Pictures above this many pixels are not decoded by the harnesses.
inline constexpr std::int64_t kFuzzedPixels = 1 << 22;

// A few bytes may declare a picture that is allowed but takes seconds to decode and convert under
// the sanitizers whatever else they hold; such inputs are passed over so the time goes elsewhere.
// Sizes beyond the limit still go in: refusing them quickly is under test.
inline bool IsLargeButAllowed(const QString& path, const char* format) {
  const QSize size = QImageReader(path, format).size();
  const std::int64_t width = std::abs(std::int64_t{size.width()});
  const std::int64_t height = std::abs(std::int64_t{size.height()});
  return width * height > kFuzzedPixels && FitsPictureLimit(width, height);
}

}  // namespace tonquil::fuzz
