// The Windows build links Debian's libjpeg-turbo, libpng and FreeType, built by
// scripts/build-windows-libs: each one links, is the version its headers say, and decodes.
// jpeglib.h needs FILE declared before it.
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/jpeg_encoder.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;

// Byte i holds i*7 modulo 256, so values wrap across the range: i=37 gives 259, stored as 3.
std::vector<std::uint8_t> gradient(int channels) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth * kHeight * channels));
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  return pixels;
}

TEST(DecoderLibraries, LibjpegTurboHasTheJpeg62InterfaceAndRoundTripsAGrayPicture) {
  // Checked at compile time: the headers must declare the libjpeg 6.2 interface.
  static_assert(JPEG_LIB_VERSION == 62);
  const std::vector<std::uint8_t> original = gradient(1);

  const std::string encoded = tonquil::test::EncodeJpeg(
      kWidth, kHeight,
      {.colours = tonquil::test::JpegColours::kGray, .lumaH = 1, .lumaV = 1, .quality = 100},
      [&](int row, std::uint8_t* samples) {
        std::copy_n(&original[static_cast<std::size_t>(row) * kWidth], kWidth, samples);
      });

  jpeg_decompress_struct decompress{};
  jpeg_error_mgr errors{};
  // The standard error manager ends the process on a fatal error, so no longjmp recovery is set
  // up.
  decompress.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&decompress);
  jpeg_mem_src(&decompress, reinterpret_cast<const unsigned char*>(encoded.data()),
               static_cast<unsigned long>(encoded.size()));
  ASSERT_EQ(jpeg_read_header(&decompress, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&decompress);
  ASSERT_EQ(decompress.output_width, static_cast<JDIMENSION>(kWidth));
  ASSERT_EQ(decompress.output_height, static_cast<JDIMENSION>(kHeight));
  std::vector<std::uint8_t> decoded(original.size());
  while (decompress.output_scanline < decompress.output_height) {
    // output_scanline is the next row to decode, so each call fills one 16-byte row of decoded.
    JSAMPROW row = &decoded[decompress.output_scanline * kWidth];
    jpeg_read_scanlines(&decompress, &row, 1);
  }
  jpeg_finish_decompress(&decompress);
  jpeg_destroy_decompress(&decompress);

  for (std::size_t i = 0; i < original.size(); ++i)
    EXPECT_NEAR(decoded[i], original[i], 2) << "pixel " << i;
}

TEST(DecoderLibraries, LibpngIsItsHeadersVersionAndRoundTripsAnRgbaPicture) {
  // The runtime library's version must equal the one its headers were compiled with.
  EXPECT_EQ(png_access_version_number(), static_cast<png_uint_32>(PNG_LIBPNG_VER));
  const std::vector<std::uint8_t> original = gradient(4);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Row stride 0 means tightly packed rows; this call only measures the encoded size.
  ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, original.data(), 0, nullptr));
  std::vector<std::uint8_t> encoded(size);
  ASSERT_TRUE(
      png_image_write_to_memory(&image, encoded.data(), &size, 0, original.data(), 0, nullptr));

  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&read, encoded.data(), size));
  read.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE uses the format just set, 4 bytes a pixel.
  std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(read));
  ASSERT_TRUE(png_image_finish_read(&read, nullptr, decoded.data(), 0, nullptr));
  // PNG is lossless, so the bytes must match exactly.
  EXPECT_EQ(decoded, original);
}

TEST(DecoderLibraries, FreetypeStartsAndIsItsHeadersVersion) {
  FT_Library library = nullptr;
  // Zero means the library started.
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  EXPECT_EQ(major, FREETYPE_MAJOR);
  EXPECT_EQ(minor, FREETYPE_MINOR);
  EXPECT_EQ(patch, FREETYPE_PATCH);
  FT_Done_FreeType(library);
}

}  // namespace
