#pragma once

#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/byte_order.h"
#include "picture/file_byte_source.h"
#include "picture/icns_reader.h"
#include "picture/ico_directory.h"
#include "picture/jpeg_strips.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"
#include "picture/png_strips.h"

namespace tonquil::fuzz {

// Pictures above this many pixels are not decoded by the harnesses, unless in the large mode.
inline constexpr std::int64_t kFuzzedPixels = 1 << 22;

// The large mode (TONQUIL_FUZZ_LARGE set) decodes every size the limit allows, so that what a
// small file costs in time and memory meets libFuzzer's -timeout and -rss_limit_mb.
inline bool LargeMode() {
  static const bool large = std::getenv("TONQUIL_FUZZ_LARGE") != nullptr;
  return large;
}

// What loading one input may take in the large mode, in processor time, which a machine busy
// with other work does not stretch as it does wall time: the largest allowed picture under the
// sanitizers takes up to about 20 s on a busy machine.
inline constexpr double kLargeProcessorSeconds = 40.0;

inline double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

inline std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixels of the picture a file declares first, as our own header code reads it. 0 where
// nothing is declared, and for XPM and PNM, whose pixels each take at least a byte or a bit.
inline std::int64_t DeclaredPixels(const std::string& path, const std::string& format) {
  if (format == "png" || format == "jpg") {
    FileByteSource file(path);
    const auto decoder = format == "png" ? OpenPngStrips(file) : OpenJpegStrips(file);
    try {
      decoder->ReadHeader();
      return decoder->size().width * decoder->size().height;
    } catch (const PictureLoadError&) {
      return 0;
    }
  }
  const std::vector<std::uint8_t> bytes = FileBytes(path);
  if (format == "ico" || format == "cur") {
    const auto entries = ReadIconDirectory(bytes, format == "ico" ? kIconType : kCursorType);
    if (!entries) return 0;
    const std::vector<int> order = IconTryOrder(*entries);
    if (order.empty()) return 0;
    const IconEntry& first = (*entries)[static_cast<std::size_t>(order.front())];
    return first.width * first.height;
  }
  if (format == "icns") return LargestIcnsArea(bytes);
  // A BMP's size follows its 14-byte file header: 16-bit in OS/2's 12-byte header, 32-bit (the
  // height signed) in every other. Run-length pictures fill any size from a few bytes.
  if (format == "bmp" && bytes.size() >= 26) {
    if (Little32(bytes.data() + 14) == 12) {
      return std::int64_t{Little16(bytes.data() + 18)} * Little16(bytes.data() + 20);
    }
    const auto height = static_cast<std::int32_t>(Little32(bytes.data() + 22));
    return std::int64_t{Little32(bytes.data() + 18)} * std::llabs(std::int64_t{height});
  }
  return 0;
}

// A few bytes may declare a picture that is allowed but takes seconds to decode and convert under
// the sanitizers whatever else they hold; outside the large mode such inputs are passed over so
// the time goes elsewhere. Sizes beyond the limit still go in: refusing them quickly is under test.
inline bool IsLargeButAllowed(const std::string& path, const char* format) {
  if (LargeMode()) return false;
  const std::int64_t pixels = DeclaredPixels(path, format);
  return pixels > kFuzzedPixels && pixels <= kMaxPicturePixels;
}

}  // namespace tonquil::fuzz
