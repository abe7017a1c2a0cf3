#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tonquil::test {

// The tests' one JPEG encoder, libjpeg's, set up as the settings say.
enum class JpegColours { kGray, kYCbCr, kRgb, kCmykAdobe, kCmykPlain, kYcck };

struct JpegSettings {
  JpegColours colours = JpegColours::kYCbCr;
  int lumaH = 2;  // sampling factors of the first component: 2x2 is 4:2:0, 2x1 4:2:2, 1x1 4:4:4
  int lumaV = 2;
  bool progressive = false;
  int restartRows = 0;      // restart marker every this many MCU rows
  int exifOrientation = 0;  // an EXIF block with this orientation, when not 0
  int quality = 85;
};

// The samples of one pixel the encoder takes: 1 for kGray, 4 (CMYK) for the CMYK and YCCK kinds,
// else 3 (RGB).
int JpegSamplesPerPixel(JpegColours colours);

// Fills `samples` with the pixels of row `row`, JpegSamplesPerPixel of them a pixel.
using JpegRowMaker = std::function<void(int row, std::uint8_t* samples)>;

// A width x height JPEG, made a row at a time, so a large one needs little memory.
std::string EncodeJpeg(int width, int height, const JpegSettings& settings,
                       const JpegRowMaker& makeRow);

// A side x side gray-scale JPEG, each row in one shade, as libjpeg's defaults write it: a large
// one is small and quick to make. Fails the test when it cannot be written.
void WriteGrayJpeg(const std::filesystem::path& path, int side,
                   const std::function<std::uint8_t(int row)>& shadeOfRow);

}  // namespace tonquil::test
