// Feeds arbitrary bytes to the streamed decoder for TONQUIL_FUZZ_EXTENSION (jpg or png) and to
// the whole-picture loading, which must agree: both refuse the file, or both give the same
// pixels. Scaling is checked on the way, its rows against the whole picture scaled at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "convert/area_scaler.h"
#include "fuzz/large_input.h"
#include "fuzz/scratch_file.h"
#include "picture/file_byte_source.h"
#include "picture/jpeg_strips.h"
#include "picture/load_picture.h"
#include "picture/picture_limits.h"
#include "picture/png_strips.h"

#ifndef TONQUIL_FUZZ_EXTENSION
#error "TONQUIL_FUZZ_EXTENSION names the file extension under test"
#endif

namespace {

// Decodes the whole file in strips of `stripRows`; false when the strips leave it to the
// whole-picture path. Throws PictureLoadError as the decoder does.
bool DecodeInStrips(const std::string& path, std::int64_t stripRows, tonquil::PictureSize& size,
                    std::vector<std::uint32_t>& pixels) {
  tonquil::FileByteSource file(path);
  if (!file.ok()) tonquil::fuzz::Fail("cannot open the input");
  std::unique_ptr<tonquil::StripDecoder> decoder = std::string(TONQUIL_FUZZ_EXTENSION) == "png"
                                                       ? tonquil::OpenPngStrips(file)
                                                       : tonquil::OpenJpegStrips(file);
  if (!decoder->ReadHeader()) return false;
  decoder->Start(decoder->size(), false);
  size = decoder->size();
  pixels.resize(static_cast<std::size_t>(size.width * size.height));
  for (std::int64_t y = 0; y < size.height; y += stripRows) {
    decoder->ReadRows(pixels.data() + y * size.width, std::min(stripRows, size.height - y));
  }
  decoder->Finish();
  return true;
}

std::vector<std::uint32_t> ScaleRows(const std::uint32_t* pixels, tonquil::PictureSize from,
                                     tonquil::PictureSize to) {
  tonquil::AreaScaler scaler(from, to);
  std::vector<std::uint32_t> out;
  for (std::int64_t y = 0; y < from.height; ++y) {
    for (std::int64_t n = scaler.AddRow(pixels + y * from.width); n > 0; --n) {
      out.insert(out.end(), scaler.row(), scaler.row() + to.width);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = tonquil::fuzz::ScratchPath("x." TONQUIL_FUZZ_EXTENSION);
  tonquil::fuzz::WriteInput(path, data, size);
  if (tonquil::fuzz::IsLargeButAllowed(path, TONQUIL_FUZZ_EXTENSION)) return 0;

  tonquil::RgbPicture whole;
  bool wholeLoads = true;
  try {
    whole = tonquil::LoadPicture(path);
  } catch (const tonquil::PictureLoadError&) {
    wholeLoads = false;
  }

  // The strip height comes from the input, so strips end at every offset over the runs.
  const std::int64_t stripRows = 1 + (size > 0 ? data[size - 1] % 40 : 0);
  tonquil::PictureSize stripSize;
  std::vector<std::uint32_t> strips;
  bool stripsLoad = true;
  try {
    if (!DecodeInStrips(path, stripRows, stripSize, strips)) return 0;
  } catch (const tonquil::PictureLoadError&) {
    stripsLoad = false;
  }
  if (stripsLoad != wholeLoads) {
    tonquil::fuzz::Fail(wholeLoads ? "only the whole-picture path loads this file"
                                   : "only the strips load this file");
  }
  if (!wholeLoads) return 0;
  if (stripSize.width != whole.width || stripSize.height != whole.height) {
    tonquil::fuzz::Fail("the strips give another size");
  }
  for (int y = 0; y < whole.height; ++y) {
    const std::uint32_t* row = whole.Row(y);
    for (int x = 0; x < whole.width; ++x) {
      if (strips[static_cast<std::size_t>(y * stripSize.width + x)] != row[x]) {
        tonquil::fuzz::Fail("the strips give other pixels");
      }
    }
  }

  // Scaling row by row gives what the same scaling gives on the whole picture's rows.
  const tonquil::PictureSize target{1 + stripSize.width / 3, 2 * stripSize.height + 1};
  if (ScaleRows(strips.data(), stripSize, target) !=
      ScaleRows(whole.pixels.get(), stripSize, target)) {
    tonquil::fuzz::Fail("scaled strips differ");
  }
  return 0;
}
