// Loads arbitrary bytes as a picture file whose extension is TONQUIL_FUZZ_EXTENSION, so the
// extension picks the decoder as it does for a user's file, then converts what loads.
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert_picture.h"
#include "gray_table.h"
#include "load_picture.h"
#include "picture_limits.h"
#include "scratch_file.h"

#ifndef TONQUIL_FUZZ_EXTENSION
#error "TONQUIL_FUZZ_EXTENSION names the file extension under test"
#endif

namespace {

tonquil::GrayLevels FourLevels() {
  tonquil::GrayLevels levels;
  for (const char* code : {"##", "++", "..", "  "}) {
    auto& entry = levels.GrayTable[static_cast<std::size_t>(++levels.MaxLevel)];
    entry.bytes = {code[0], code[1]};
    entry.length = 2;
  }
  return levels;
}

void CheckLoaded(const QImage& image) {
  if (image.format() != QImage::Format_RGB32) tonquil::fuzz::Fail("not Format_RGB32");
  if (!tonquil::FitsPictureLimit(image.width(), image.height())) {
    tonquil::fuzz::Fail("size outside the picture limit");
  }
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) != 0xFF) tonquil::fuzz::Fail("pixel not opaque");
    }
  }
}

void CheckGray(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = row[x];
      if (qAlpha(pixel) != 0xFF || qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) {
        tonquil::fuzz::Fail("pixel not repainted in opaque gray");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tonquil::GrayLevels levels = FourLevels();
  const std::string& path = tonquil::fuzz::ScratchPath("x." TONQUIL_FUZZ_EXTENSION);
  tonquil::fuzz::WriteInput(path, data, size);

  QImage image;
  try {
    image = tonquil::LoadPicture(QString::fromStdString(path));
  } catch (const tonquil::PictureLoadError&) {
    return 0;
  }
  CheckLoaded(image);
  tonquil::ConvertPicture(tonquil::ViewOf(image), levels, "/dev/null");
  CheckGray(image);
  return 0;
}
