#include "tests/cli/photo_files.h"

// jpeglib.h uses size_t and FILE without declaring them.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tonquil::test {

Rgba PhotoLike(int width, int height, std::uint32_t seed, bool alpha) {
  Rgba picture{width, height, {}};
  picture.samples.resize(static_cast<std::size_t>(width) * height * 4);
  std::uint32_t noise = seed * 2654435761u + 1;
  std::uint8_t* out = picture.samples.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, out += 4) {
      noise = noise * 1664525u + 1013904223u;
      const double u = (x + 0.5) / width;
      const double v = (y + 0.5) / height;
      const double wave = std::sin(9.0 * u + 5.0 * v + seed) * std::cos(7.0 * v - 3.0 * u);
      const int grain = static_cast<int>((noise >> 24) % 41) - 20;
      const auto channel = [&](double base) {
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

std::uint8_t GrayOf(const std::uint8_t* p) {
  return static_cast<std::uint8_t>((p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8);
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

std::string JpegBytes(const Rgba& picture, const JpegSettings& settings) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);

  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  const bool gray = settings.colours == JpegColours::kGray;
  const bool cmyk = settings.colours == JpegColours::kCmykAdobe ||
                    settings.colours == JpegColours::kCmykPlain ||
                    settings.colours == JpegColours::kYcck;
  info.input_components = gray ? 1 : cmyk ? 4 : 3;
  info.in_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  if (settings.colours == JpegColours::kRgb) jpeg_set_colorspace(&info, JCS_RGB);
  if (settings.colours == JpegColours::kYcck) jpeg_set_colorspace(&info, JCS_YCCK);
  if (settings.colours == JpegColours::kCmykPlain) info.write_Adobe_marker = FALSE;
  jpeg_set_quality(&info, settings.quality, TRUE);
  info.comp_info[0].h_samp_factor = settings.lumaH;
  info.comp_info[0].v_samp_factor = settings.lumaV;
  for (int c = 1; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  if (settings.progressive) jpeg_simple_progression(&info);
  info.restart_in_rows = settings.restartRows;
  jpeg_start_compress(&info, TRUE);
  if (settings.exifOrientation != 0) AppendExif(info, settings.exifOrientation);

  std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.width) * info.input_components);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* in =
        picture.samples.data() + static_cast<std::size_t>(y) * picture.width * 4;
    JSAMPLE* out = row.data();
    for (int x = 0; x < picture.width; ++x, in += 4) {
      if (gray) {
        *out++ = GrayOf(in);
      } else if (cmyk) {
        // Inverted CMYK: K from the darkest channel, 255 meaning no ink.
        const int k = std::max({in[0], in[1], in[2]});
        const auto ink = [k](int c) { return static_cast<JSAMPLE>(k == 0 ? 0 : c * 255 / k); };
        *out++ = ink(in[0]);
        *out++ = ink(in[1]);
        *out++ = ink(in[2]);
        *out++ = static_cast<JSAMPLE>(k);
      } else {
        *out++ = in[0];
        *out++ = in[1];
        *out++ = in[2];
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

namespace {

extern "C" void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

extern "C" void IgnorePngFlush(png_structp) {}

// A small profile whose header libpng accepts; its content does not matter to the pixels.
std::vector<png_byte> IccProfile() {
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
    const int level = i * 255 / std::max(1, entries - 1);
    palette[i] = {static_cast<png_byte>(level), static_cast<png_byte>(255 - level / 2),
                  static_cast<png_byte>(level * 3 % 256)};
    alphas[i] = static_cast<png_byte>(i % 3 == 0 ? 255 : i * 37 % 256);
  }
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), entries);
  const int maxSample = (1 << depth) - 1;
  if (settings.transparency) {
    if (type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, alphas.data(), entries / 2 + 1, nullptr);
    } else {
      png_color_16 colour{};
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
  if (depth < 8) png_set_packing(png);
  if (depth == 16) png_set_swap(png);  // the rows below are little-endian

  const std::size_t sampleBytes = depth == 16 ? 2 : 1;
  std::vector<png_byte> rowBytes(static_cast<std::size_t>(picture.width) * channels * sampleBytes);
  std::vector<png_bytep> rows;
  std::vector<std::vector<png_byte>> allRows;
  std::uint32_t noise = 7;
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* in =
        picture.samples.data() + static_cast<std::size_t>(y) * picture.width * 4;
    std::vector<png_byte> row(rowBytes.size());
    png_byte* out = row.data();
    for (int x = 0; x < picture.width; ++x, in += 4) {
      std::uint32_t values[4] = {in[0], in[1], in[2], in[3]};
      if (settings.colours == PngColours::kGray || settings.colours == PngColours::kGrayAlpha) {
        values[0] = GrayOf(in);
        values[1] = in[3];
      }
      if (settings.colours == PngColours::kPalette) values[0] = GrayOf(in);
      for (int c = 0; c < channels; ++c) {
        noise = noise * 1664525u + 1013904223u;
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
    allRows.push_back(std::move(row));
  }
  for (auto& row : allRows) rows.push_back(row.data());
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace tonquil::test
