/*
 * Encodes a square gray-scale JPEG with libjpeg's default settings into a memory buffer, one
 * uniform row at a time, then writes the buffer to `path`. The caller's function picks each row's
 * shade by row index. The test fails when the file cannot be written.
 */
#include "tests/support/gray_jpeg.h"

#include <cstdio>
// After <cstdio>: jpeglib.h uses FILE and size_t without including them.
#include <jpeglib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace tonquil::test {

void WriteGrayJpeg(const std::filesystem::path& path, int side,
                   const std::function<std::uint8_t(int row)>& shadeOfRow) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer and sets `bytes` and `size`. Both are valid only after
  // jpeg_finish_compress, and the buffer is released with free once it has been written out.
  jpeg_mem_dest(&info, &bytes, &size);
  info.image_width = static_cast<JDIMENSION>(side);
  info.image_height = static_cast<JDIMENSION>(side);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(side));
  while (info.next_scanline < info.image_height) {
    // The whole row takes the one shade that shadeOfRow returns for the scanline about to be
    // written.
    std::fill(row.begin(), row.end(), shadeOfRow(static_cast<int>(info.next_scanline)));
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  std::free(bytes);
  // ASSERT_TRUE in a void function returns from it when the check fails, after recording the
  // failure with the path.
  ASSERT_TRUE(file.good()) << path;
}

}  // namespace tonquil::test
