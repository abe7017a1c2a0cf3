/*
 * Encodes JPEGs with libjpeg into memory, from JpegSettings and a callback that fills one row of
 * input samples at a time. The settings pick the input colour space, the stored colour space, the
 * sampling of the first component, quality, progression, restart rows and an optional EXIF
 * orientation block. The order of the libjpeg calls matters: defaults first, then overrides, then
 * starting compression, then markers, then scanlines. WriteGrayJpeg wraps EncodeJpeg with gray 1x1
 * settings and writes the bytes to a file.
 */
#include "tests/support/jpeg_encoder.h"

// jpeglib.h uses size_t and FILE without declaring them.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace tonquil::test {
namespace {

bool IsCmyk(JpegColours colours) {
  return colours == JpegColours::kCmykAdobe || colours == JpegColours::kCmykPlain ||
         colours == JpegColours::kYcck;
}

void AppendExif(jpeg_compress_struct& info, int orientation) {
  // "Exif\0\0", then a little-endian TIFF header with one IFD entry: Orientation (0x0112).
  const unsigned char block[] = {'E', 'x',  'i',  'f', 0,
                                 0,   'I',  'I',  42,  0,
                                 8,   0,    0,    0,   1,
                                 0,   0x12, 0x01, 3,   0,
                                 1,   0,    0,    0,   static_cast<unsigned char>(orientation),
                                 0,   0,    0,    0,   0,
                                 0,   0};
  jpeg_write_marker(&info, JPEG_APP0 + 1, block, sizeof block);
}

}  // namespace

int JpegSamplesPerPixel(JpegColours colours) {
  // For example, kYcck needs 4 samples per pixel, kGray 1, and both kYCbCr and kRgb 3.
  return colours == JpegColours::kGray ? 1 : IsCmyk(colours) ? 4 : 3;
}

std::string EncodeJpeg(int width, int height, const JpegSettings& settings,
                       const JpegRowMaker& makeRow) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);

  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = JpegSamplesPerPixel(settings.colours);
  // kYCbCr and kRgb both take RGB input. They differ only in the stored colour space set after the
  // defaults.
  info.in_color_space = settings.colours == JpegColours::kGray ? JCS_GRAYSCALE
                        : IsCmyk(settings.colours)             ? JCS_CMYK
                                                               : JCS_RGB;
  // jpeg_set_defaults resets colour space, quality and sampling, so every override below must come
  // after it.
  jpeg_set_defaults(&info);
  // With kRgb the RGB samples are stored as they are. kYCbCr keeps the default conversion to
  // YCbCr.
  if (settings.colours == JpegColours::kRgb) jpeg_set_colorspace(&info, JCS_RGB);
  if (settings.colours == JpegColours::kYcck) jpeg_set_colorspace(&info, JCS_YCCK);
  // kCmykPlain stores the same CMYK data as kCmykAdobe but leaves out the Adobe marker.
  if (settings.colours == JpegColours::kCmykPlain) info.write_Adobe_marker = FALSE;
  jpeg_set_quality(&info, settings.quality, TRUE);
  // Only the first component takes the settings' factors, and all others are forced to 1x1, so
  // lumaH and lumaV alone set the subsampling. For example, 2 and 2 give 4:2:0.
  info.comp_info[0].h_samp_factor = settings.lumaH;
  info.comp_info[0].v_samp_factor = settings.lumaV;
  for (int c = 1; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  // The progression script depends on the number of components, so it is built after the colour
  // space is final.
  if (settings.progressive) jpeg_simple_progression(&info);
  info.restart_in_rows = settings.restartRows;
  jpeg_start_compress(&info, TRUE);
  // The EXIF block is written after jpeg_start_compress and before any scanline, which is when
  // libjpeg accepts extra markers.
  if (settings.exifOrientation != 0) AppendExif(info, settings.exifOrientation);

  // The row holds width times samples-per-pixel bytes. For example, 100 CMYK pixels need 400
  // bytes.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * info.input_components);
  while (info.next_scanline < info.image_height) {
    makeRow(static_cast<int>(info.next_scanline), row.data());
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The libjpeg buffer is copied into the string and then freed, so the caller owns only the
  // string.
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

void WriteGrayJpeg(const std::filesystem::path& path, int side,
                   const std::function<std::uint8_t(int row)>& shadeOfRow) {
  // Gray, 1x1 sampling, quality 75, with no progression, restarts or EXIF block.
  const JpegSettings defaults{.colours = JpegColours::kGray, .lumaH = 1, .lumaV = 1, .quality = 75};
  const std::string bytes = EncodeJpeg(side, side, defaults, [&](int row, std::uint8_t* samples) {
    std::fill(samples, samples + side, shadeOfRow(row));
  });
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << path;
}

}  // namespace tonquil::test
