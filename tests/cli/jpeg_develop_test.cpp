// YCbCr JPEGs are developed from libjpeg's raw samples by our own code; these tests hold the
// pixels to what libjpeg itself gives when asked for RGB, whole and in strips, at the sizes where
// its upsampling has edge cases.
// jpeglib.h uses size_t and FILE without declaring them.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/byte_source.h"
#include "picture/jpeg_develop.h"
#include "picture/jpeg_strips.h"
#include "tests/cli/photo_files.h"

namespace tonquil::test {
namespace {

// libjpeg's own decoding into 0xFFRRGGBB.
std::vector<std::uint32_t> LibjpegPixels(const std::string& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  std::vector<std::uint32_t> pixels(std::size_t{info.output_width} * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + std::size_t{info.output_scanline} *
                                                                  info.output_width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}

MemoryByteSource SourceOf(const std::string& bytes) {
  return MemoryByteSource(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Through raw strips as the command line takes them, developed `piece` rows at a time.
std::vector<std::uint32_t> RawStripPixels(const std::string& jpeg, std::int64_t piece) {
  MemoryByteSource source = SourceOf(jpeg);
  const auto decoder = OpenJpegStrips(source);
  EXPECT_TRUE(decoder->ReadHeader());
  const PictureSize size = decoder->size();
  decoder->Start(size, false);
  RawStrips* const raw = decoder->Raw();
  if (raw == nullptr) {
    ADD_FAILURE() << "no raw strips";
    return {};
  }
  std::vector<std::uint8_t> strip(raw->StripBytes());
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(piece * size.width));
  for (std::int64_t got; (got = raw->Read(strip.data())) > 0;) {
    for (std::int64_t done = 0; done < got; done += piece) {
      const std::int64_t count = std::min(piece, got - done);
      raw->Develop(strip.data(), done, count, rows.data());
      pixels.insert(pixels.end(), rows.begin(), rows.begin() + count * size.width);
    }
  }
  decoder->Finish();
  return pixels;
}

std::vector<std::uint32_t> WholePixels(const std::string& jpeg) {
  MemoryByteSource source = SourceOf(jpeg);
  const RgbPicture picture = ReadJpeg(source);
  return {picture.pixels.get(), picture.pixels.get() + std::size_t(picture.width) * picture.height};
}

TEST(JpegDevelop, MatchesLibjpegForEverySamplingAtEdgeSizes) {
  struct Sampling {
    const char* name;
    int h;
    int v;
  };
  const Sampling samplings[] = {{"4:4:4", 1, 1}, {"4:2:2", 2, 1}, {"4:2:0", 2, 2}, {"4:4:0", 1, 2}};
  // One to three chroma samples a row (where libjpeg only repeats them), block and MCU edges, rows
  // whose vector steps end where the row ends (36), and pictures of several strips.
  const int widths[] = {1, 2, 3, 4, 5, 6, 7, 9, 16, 17, 33, 36, 250};
  const int heights[] = {1, 2, 3, 8, 9, 15, 16, 17, 31, 33, 70};
  std::uint32_t seed = 1;
  for (const Sampling& sampling : samplings) {
    for (const bool progressive : {false, true}) {
      for (const int width : widths) {
        for (const int height : heights) {
          SCOPED_TRACE(std::string(sampling.name) + (progressive ? " progressive " : " ") +
                       std::to_string(width) + "x" + std::to_string(height));
          const std::string jpeg =
              JpegBytes(PhotoLike(width, height, seed++), {.lumaH = sampling.h,
                                                           .lumaV = sampling.v,
                                                           .progressive = progressive,
                                                           .quality = 60});
          const std::vector<std::uint32_t> expected = LibjpegPixels(jpeg);
          ASSERT_EQ(WholePixels(jpeg), expected);
          for (const std::int64_t piece : {1, 7, 64}) {
            SCOPED_TRACE("developed " + std::to_string(piece) + " rows at a time");
            ASSERT_EQ(RawStripPixels(jpeg, piece), expected);
          }
        }
      }
    }
  }
}

// Every Y, Cb and Cr, against libjpeg's conversion tables as it builds them: rounded 16-bit
// fixed point, green's two products summed before their one rounding.
TEST(JpegDevelop, EveryColourAsLibjpegsTablesGiveIt) {
  const auto fixed = [](double factor) { return static_cast<int>(factor * 65536 + 0.5); };
  const auto toByte = [](int value) {
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
  };
  // Every chroma pair in one row, and a few more so that the row does not end on a round number.
  const std::int64_t width = 256 * 256 + 7;
  std::vector<std::uint8_t> luma(width), cb(width), cr(width);
  for (std::int64_t i = 0; i < width; ++i) {
    cb[i] = static_cast<std::uint8_t>(i);
    cr[i] = static_cast<std::uint8_t>(i >> 8);
  }
  const JpegSampling sampling{.width = width, .chromaWidth = width};
  std::vector<std::int16_t> scratch(JpegDevelopScratch(sampling));
  std::vector<std::uint32_t> pixels(width);
  for (int y = 0; y < 256; ++y) {
    std::fill(luma.begin(), luma.end(), static_cast<std::uint8_t>(y));
    const JpegRowSamples samples{.luma = luma.data(),
                                 .cbNear = cb.data(),
                                 .cbFar = cb.data(),
                                 .crNear = cr.data(),
                                 .crFar = cr.data()};
    DevelopJpegRow(sampling, samples, scratch.data(), pixels.data());
    for (std::int64_t i = 0; i < width; ++i) {
      const int b = cb[i] - 128;
      const int r = cr[i] - 128;
      const std::uint32_t expected =
          0xFF000000u | toByte(y + ((fixed(1.402) * r + 32768) >> 16)) << 16 |
          toByte(y + ((-fixed(0.34414) * b + 32768 - fixed(0.71414) * r) >> 16)) << 8 |
          toByte(y + ((fixed(1.772) * b + 32768) >> 16));
      ASSERT_EQ(pixels[i], expected) << "Y " << y << " Cb " << int{cb[i]} << " Cr " << int{cr[i]};
    }
  }
}

}  // namespace
}  // namespace tonquil::test
