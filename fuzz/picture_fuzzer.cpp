// Loads arbitrary bytes as a picture file whose extension is TONQUIL_FUZZ_EXTENSION, so the
// extension picks the decoder as it does for a user's file, then converts what loads.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/convert_picture.h"
#include "convert/gray_table.h"
#include "fuzz/large_input.h"
#include "fuzz/scratch_file.h"
#include "picture/load_picture.h"
#include "picture/picture_limits.h"

#ifndef TONQUIL_FUZZ_EXTENSION
#error "TONQUIL_FUZZ_EXTENSION names the file extension under test"
#endif

namespace {

constexpr std::int64_t kComparedPixels = 1 << 20;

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

// The text art and the gray picture that the conversion must give, worked out pixel by pixel.
struct Expected {
  std::string textArt;
  std::vector<QRgb> grays;
};

Expected Expect(const QImage& image, const tonquil::GrayLevels& levels) {
  Expected expected;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int gray = (qRed(row[x]) + qGreen(row[x]) + qBlue(row[x])) / 3;
      expected.grays.push_back(qRgb(gray, gray, gray));
      const auto& code =
          levels.GrayTable[static_cast<std::size_t>(gray * levels.MaxLevel / 255)].bytes;
      expected.textArt.append(code.data(), 2);
    }
    expected.textArt += "\r\n";
  }
  return expected;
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

void CheckGrays(const QImage& image, const std::vector<QRgb>& grays) {
  std::size_t next = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (row[x] != grays[next++]) tonquil::fuzz::Fail("pixel not repainted in its gray");
    }
  }
}

std::string ReadBack(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tonquil::GrayLevels levels = FourLevels();
  const std::string& path = tonquil::fuzz::ScratchPath("x." TONQUIL_FUZZ_EXTENSION);
  tonquil::fuzz::WriteInput(path, data, size);

  if (tonquil::fuzz::IsLargeButAllowed(path, TONQUIL_FUZZ_EXTENSION)) return 0;
  tonquil::RgbPicture picture;
  const double began = tonquil::fuzz::ProcessorSeconds();
  try {
    picture = tonquil::LoadPicture(path);
  } catch (const tonquil::PictureLoadError&) {
  }
  // The large mode measures what loading costs; the checks below would only add to it.
  if (tonquil::fuzz::LargeMode()) {
    if (tonquil::fuzz::ProcessorSeconds() - began > tonquil::fuzz::kLargeProcessorSeconds) {
      tonquil::fuzz::Fail("loading took longer than a small file may");
    }
    return 0;
  }
  if (picture.IsNull()) return 0;
  if (picture.hasAlpha) tonquil::fuzz::Fail("picture not marked opaque");
  // The checks read the pixels through an image on the same memory, which the conversion repaints.
  QImage image(reinterpret_cast<uchar*>(picture.pixels.get()), picture.width, picture.height,
               static_cast<qsizetype>(picture.width) * 4, QImage::Format_RGB32);
  CheckLoaded(image);
  // Small pictures are converted into a file and checked byte for byte and pixel for pixel;
  // larger ones go to /dev/null and must come back gray, to keep the runs fast.
  if (std::int64_t{image.width()} * image.height() > kComparedPixels) {
    tonquil::ConvertPicture(tonquil::ViewOf(picture), levels, "/dev/null");
    CheckGray(image);
    return 0;
  }
  const Expected expected = Expect(image, levels);
  const std::string& output = tonquil::fuzz::ScratchPath("out.txt");
  tonquil::ConvertPicture(tonquil::ViewOf(picture), levels, output);
  CheckGrays(image, expected.grays);
  if (ReadBack(output) != expected.textArt) tonquil::fuzz::Fail("text art differs from the codes");
  return 0;
}
