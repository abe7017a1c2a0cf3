#pragma once

#include <QImageReader>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/file_byte_source.h"
#include "picture/ico_directory.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"
#include "picture/strip_decoder.h"

namespace tonquil::fuzz {

// Pictures above this many pixels are not decoded by the harnesses.
inline constexpr std::int64_t kFuzzedPixels = 1 << 22;

// The size a file declares. PNG, JPEG and icon files are read by our own header code: Qt's
// readers would allocate whatever a PNG's chunks claim, which the harnesses count as a finding.
inline void DeclaredSize(const std::string& path, const std::string& format, std::int64_t& width,
                         std::int64_t& height) {
  width = 0;
  height = 0;
  if (format == "png" || format == "jpg") {
    FileByteSource file(path);
    InputStream input(file);
    const auto decoder = format == "png" ? MakePngStripDecoder(input) : MakeJpegStripDecoder(input);
    try {
      decoder->ReadHeader();
      width = decoder->size().width;
      height = decoder->size().height;
    } catch (const PictureLoadError&) {
    }
    return;
  }
  if (format == "ico" || format == "cur") {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto entries = ReadIconDirectory(bytes, format == "ico" ? kIconType : kCursorType);
    if (!entries) return;
    const std::vector<int> order = IconTryOrder(*entries);
    if (order.empty()) return;
    width = (*entries)[static_cast<std::size_t>(order.front())].width;
    height = (*entries)[static_cast<std::size_t>(order.front())].height;
    return;
  }
  const QSize size = QImageReader(QString::fromStdString(path), format.c_str()).size();
  width = std::abs(std::int64_t{size.width()});
  height = std::abs(std::int64_t{size.height()});
}

// A few bytes may declare a picture that is allowed but takes seconds to decode and convert under
// the sanitizers whatever else they hold; such inputs are passed over so the time goes elsewhere.
// Sizes beyond the limit still go in: refusing them quickly is under test.
inline bool IsLargeButAllowed(const std::string& path, const char* format) {
  std::int64_t width = 0;
  std::int64_t height = 0;
  DeclaredSize(path, format, width, height);
  return width * height > kFuzzedPixels && FitsPictureLimit(width, height);
}

}  // namespace tonquil::fuzz
