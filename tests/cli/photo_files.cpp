/*
 * Builds synthetic test pictures and encodes them as JPEG or PNG bytes in memory. PhotoLike fills
 * an RGBA buffer with smooth trigonometric shading plus per-pixel noise from a seeded linear
 * congruential generator, so the same arguments always give the same samples. JpegBytes and
 * PngBytes then read that buffer row by row. Each converts every pixel to the sample layout its
 * settings ask for: gray, inverted CMYK or RGB for JPEG, and gray, gray-alpha, palette index, RGB
 * or RGBA at the chosen bit depth for PNG. Both encoders use GrayOf for the gray conversion.
 */
#include "tests/cli/photo_files.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tonquil::test {

Rgba PhotoLike(int width, int height, std::uint32_t seed, bool alpha) {
  Rgba picture{width, height, {}};
  // The buffer holds width * height * 4 bytes; a zero width or height gives an empty buffer and
  // the loops do nothing.
  picture.samples.resize(static_cast<std::size_t>(width) * height * 4);
  // Scrambles the seed so nearby seeds start from different states; the + 1 keeps seed 0 from
  // starting the generator at 0.
  std::uint32_t noise = seed * 2654435761u + 1;
  std::uint8_t* out = picture.samples.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, out += 4) {
      // One linear congruential step per pixel: the top byte feeds the grain and lower bits feed
      // the alpha.
      noise = noise * 1664525u + 1013904223u;
      const double u = (x + 0.5) / width;
      const double v = (y + 0.5) / height;
      const double wave = std::sin(9.0 * u + 5.0 * v + seed) * std::cos(7.0 * v - 3.0 * u);
      // The top byte modulo 41 is 0..40, so grain runs from -20 to 20; a top byte of 100 gives 100
      // % 41 - 20 = -2.
      const int grain = static_cast<int>((noise >> 24) % 41) - 20;
      const auto channel = [&](double base) {
        // Truncates the base to the 0..255 scale, adds the grain and clamps, so base 0.5 with
        // grain -2 gives 127 - 2 = 125.
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(base * 255) + grain, 0, 255));
      };
      out[0] = channel(0.5 + 0.45 * wave);
      out[1] = channel(0.5 + 0.4 * std::sin(11.0 * u * v + seed));
      out[2] = channel(0.3 + 0.6 * (1 - v) * (0.5 + 0.5 * wave));
      // Fully clear, fully opaque and everything between.
      out[3] =
          alpha ? static_cast<std::uint8_t>((noise >> 8) % 5 == 0 ? 0 : (noise >> 12) & 0xFF) : 255;
    }
  }
  return picture;
}

namespace {

// The weights sum to 256, so the shift divides exactly: white gives 255 * 256 >> 8 = 255, and pure
// red 200 gives 200 * 77 >> 8 = 60.
std::uint8_t GrayOf(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
}

}  // namespace

std::string JpegBytes(const Rgba& picture, const JpegSettings& settings) {
  // Either 1, 3 or 4 samples per pixel; any count other than 1 or 4 is written as RGB.
  const int samples = JpegSamplesPerPixel(settings.colours);
  return EncodeJpeg(picture.width, picture.height, settings, [&](int y, std::uint8_t* out) {
    const std::uint8_t* in =
        picture.samples.data() + static_cast<std::size_t>(y) * picture.width * 4;
    for (int x = 0; x < picture.width; ++x, in += 4) {
      if (samples == 1) {
        *out++ = GrayOf(in);
      } else if (samples == 4) {
        // Inverted CMYK: K from the darkest channel, 255 meaning no ink.
        const int k = std::max({in[0], in[1], in[2]});
        // Scales each channel by the brightest one, so (100, 50, 200) gives k 200 and inks 127,
        // 63, 255. A black pixel has k 0, and every ink is then 0 with no division.
        const auto ink = [k](int c) { return static_cast<std::uint8_t>(k == 0 ? 0 : c * 255 / k); };
        *out++ = ink(in[0]);
        *out++ = ink(in[1]);
        *out++ = ink(in[2]);
        *out++ = static_cast<std::uint8_t>(k);
      } else {
        *out++ = in[0];
        *out++ = in[1];
        *out++ = in[2];
      }
    }
  });
}

namespace {

// The libpng write callback appends each run of encoded bytes to the string that PngBytes
// registers as the io pointer.
extern "C" void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// The output goes into a string, so there is nothing to flush.
extern "C" void IgnorePngFlush(png_structp) {}

// A small profile whose header libpng accepts; its content does not matter to the pixels.
std::vector<png_byte> IccProfile() {
  // This is 132 bytes: a 128-byte header plus a 4-byte tag count, every field big-endian.
  std::vector<png_byte> profile(132, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) profile[at + i] = static_cast<png_byte>(value >> (24 - 8 * i));
  };
  put32(0, 132);
  put32(8, 0x02100000);   // version 2.1
  put32(12, 0x6D6E7472);  // 'mntr'
  put32(16, 0x52474220);  // 'RGB '
  put32(20, 0x58595A20);  // 'XYZ '
  put32(36, 0x61637370);  // 'acsp'
  put32(68, 0x0000F6D6);  // D50 illuminant
  put32(72, 0x00010000);
  put32(76, 0x0000D32D);
  put32(128, 0);  // no tags
  return profile;
}

}  // namespace

std::string PngBytes(const Rgba& picture, const PngSettings& settings) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler installed, libpng reports errors by jumping back here. The structs are
  // freed before throwing. This must be set before any other libpng call on these structs.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the test picture");
  }
  png_set_write_fn(png, &bytes, AppendPngBytes, IgnorePngFlush);
  const int depth = settings.bitDepth;
  int type = PNG_COLOR_TYPE_RGB;
  int channels = 3;
  switch (settings.colours) {
    case PngColours::kGray:
      type = PNG_COLOR_TYPE_GRAY;
      channels = 1;
      break;
    case PngColours::kGrayAlpha:
      type = PNG_COLOR_TYPE_GRAY_ALPHA;
      channels = 2;
      break;
    case PngColours::kPalette:
      type = PNG_COLOR_TYPE_PALETTE;
      channels = 1;
      break;
    case PngColours::kRgb:
      break;
    case PngColours::kRgbAlpha:
      type = PNG_COLOR_TYPE_RGB_ALPHA;
      channels = 4;
      break;
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), depth, type,
               settings.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

  // Palette: 1 << depth entries of a ramp with a colour cast, alphas for some of them.
  const int entries = 1 << std::min(depth, 8);
  std::vector<png_color> palette(static_cast<std::size_t>(entries));
  std::vector<png_byte> alphas(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    // A ramp over 0..255: depth 2 gives 4 entries with levels 0, 85, 170 and 255, so entry 1 is
    // (85, 213, 255).
    const int level = i * 255 / std::max(1, entries - 1);
    palette[i] = {static_cast<png_byte>(level), static_cast<png_byte>(255 - level / 2),
                  static_cast<png_byte>(level * 3 % 256)};
    // Every third entry is opaque and the rest vary: i = 1 gives 37, i = 2 gives 74 and i = 3
    // gives 255.
    alphas[i] = static_cast<png_byte>(i % 3 == 0 ? 255 : i * 37 % 256);
  }
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), entries);
  // The largest sample at this depth, for example 15 at depth 4; it drives both the scaling and
  // the transparent colour.
  const int maxSample = (1 << depth) - 1;
  if (settings.transparency) {
    if (type == PNG_COLOR_TYPE_PALETTE) {
      // Only the first entries / 2 + 1 alphas are written, which is 3 at depth 2; palette entries
      // past them stay opaque.
      png_set_tRNS(png, info, alphas.data(), entries / 2 + 1, nullptr);
    } else {
      png_color_16 colour{};
      // At depth 8 the transparent key is gray 127, or the colour (127, 85, 63); a pixel that
      // lands exactly on it reads as transparent.
      colour.gray = static_cast<png_uint_16>(maxSample / 2);
      colour.red = static_cast<png_uint_16>(maxSample / 2);
      colour.green = static_cast<png_uint_16>(maxSample / 3);
      colour.blue = static_cast<png_uint_16>(maxSample / 4);
      png_set_tRNS(png, info, nullptr, 0, &colour);
    }
  }
  if (settings.gamma) png_set_gAMA_fixed(png, info, 45455);
  std::vector<png_byte> profile = IccProfile();
  if (settings.iccProfile) {
    png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                 static_cast<png_uint_32>(profile.size()));
  }
  png_write_info(png, info);
  // The rows below carry one sample per byte; packing folds them into the 1, 2 or 4 bits the
  // header declares.
  if (depth < 8) png_set_packing(png);
  if (depth == 16) png_set_swap(png);  // the rows below are little-endian

  const std::size_t sampleBytes = depth == 16 ? 2 : 1;
  std::vector<png_byte> rowBytes(static_cast<std::size_t>(picture.width) * channels * sampleBytes);
  std::vector<png_bytep> rows;
  std::vector<std::vector<png_byte>> allRows;
  // A fixed seed, so two calls with the same picture and settings give identical bytes.
  std::uint32_t noise = 7;
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* in =
        picture.samples.data() + static_cast<std::size_t>(y) * picture.width * 4;
    std::vector<png_byte> row(rowBytes.size());
    png_byte* out = row.data();
    for (int x = 0; x < picture.width; ++x, in += 4) {
      // Starts from RGBA. The gray kinds overwrite the first two values with gray and alpha, so
      // the first `channels` values are always the ones written.
      std::uint32_t values[4] = {in[0], in[1], in[2], in[3]};
      if (settings.colours == PngColours::kGray || settings.colours == PngColours::kGrayAlpha) {
        values[0] = GrayOf(in);
        values[1] = in[3];
      }
      // For a palette the gray becomes the index: at depth 4, gray 200 writes 200 * 15 / 255 = 11.
      if (settings.colours == PngColours::kPalette) values[0] = GrayOf(in);
      for (int c = 0; c < channels; ++c) {
        noise = noise * 1664525u + 1013904223u;
        // A 16-bit sample puts the 8-bit value in its high byte and noise in its low byte, stored
        // low byte first to match png_set_swap.
        if (depth == 16) {
          // Every low byte, so the reduction to 8 bits rounds in every way.
          const std::uint32_t wide = values[c] << 8 | (noise >> 24);
          *out++ = static_cast<png_byte>(wide & 0xFF);
          *out++ = static_cast<png_byte>(wide >> 8);
        } else {
          *out++ = static_cast<png_byte>(values[c] * maxSample / 255);
        }
      }
    }
    // Every row is kept, because png_write_image takes the whole image at once, which Adam7
    // interlacing needs.
    allRows.push_back(std::move(row));
  }
  for (auto& row : allRows) rows.push_back(row.data());
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace tonquil::test
