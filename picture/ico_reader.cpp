#include "picture/ico_reader.h"

#include "picture/bmp_reader.h"
#include "picture/format_signature.h"
#include "picture/ico_directory.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"
#include "picture/png_strips.h"

namespace tonquil {

// The images are tried from the largest down and the first that decodes is taken. A BMP image's
// cost is bounded by the bytes it holds, a PNG image's only by its size: each counts its size.
RgbPicture ReadLargestIco(std::span<const std::uint8_t> file, int type) {
  const auto entries = ReadIconDirectory(file, type);
  if (!entries) throw PictureLoadError();
  TryBudget budget;
  for (const int index : IconTryOrder(*entries)) {
    const IconEntry& entry = (*entries)[static_cast<std::size_t>(index)];
    if (!budget.Take(entry.width * entry.height)) continue;
    const std::span<const std::uint8_t> image = IconEntryData(file, entry);
    try {
      return entry.png ? ReadPng(image) : ReadIconBmp(image);
    } catch (const PictureLoadError&) {
      // An image that does not decode is only passed over.
    }
  }
  throw PictureLoadError();
}

bool IsIcoStart(std::span<const std::uint8_t> start) { return StartsWith(start, {0, 0, 1, 0}); }

bool IsCurStart(std::span<const std::uint8_t> start) { return StartsWith(start, {0, 0, 2, 0}); }

}  // namespace tonquil
