/*
 * Builds in memory the seed inputs for every fuzz harness, keyed by harness name. Qt's image
 * writers encode two patterns, the gradient from Sample and the six-colour grid from FewColours,
 * into the formats they support. Variants that the writers don't produce are laid out byte by byte
 * with ByteBuilder: MakeDib and BmpFile for bitmaps, PackRows for packed pixel rows, IconFile and
 * IcnsFile for icon containers, and PngChunk for PNG. LargeSeeds adds inputs that cost a lot to
 * decode for their size, and MakeSeedFiles merges everything into one map.
 */
#include "fuzz/seed_files.h"

#include <zlib.h>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "fuzz/byte_builder.h"
#include "tests/support/crafted_jpeg.h"

namespace tonquil::fuzz {
namespace {

// Rle8Rows and Rle4Rows each write a run of eight pixels and then eight literals per row, so they
// only describe whole rows while kWidth stays 16.
constexpr int kWidth = 16;
constexpr int kHeight = 12;

// For the 16 x 12 seed every channel stays within 0-255; for example x=3, y=2 gives red 48, green
// 42, blue 45 and alpha 255-6=249.
QRgb SampleColour(int x, int y) { return qRgba(x * 16, y * 21, (x + y) * 9, 255 - (x * y) % 256); }

// A gradient with varying transparency, in `format`.
QImage Sample(QImage::Format format, int width = kWidth, int height = kHeight) {
  // Pixels are set in ARGB32 first and only then converted, so each target format, whether
  // indexed, mono, grayscale or 64-bit, gets its pixels through Qt's own conversion.
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, SampleColour(x, y));
  }
  return image.convertToFormat(format);
}

QImage FewColours(QImage::Format format) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  // The fifth colour is fully transparent. With (x/3+y)%6 the colour changes every three columns
  // and shifts by one per row; for example x=7, y=1 picks index 3, white.
  const QRgb colours[] = {qRgb(0, 0, 0),       qRgb(255, 0, 0),   qRgb(0, 160, 0),
                          qRgb(255, 255, 255), qRgba(0, 0, 0, 0), qRgb(40, 40, 200)};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) image.setPixel(x, y, colours[(x / 3 + y) % 6]);
  }
  return image.convertToFormat(format);
}

// The image is written into a byte array through a QBuffer; `configure`, when given, sets writer
// options such as progressive scans or quality before the write.
std::string Encode(const QImage& image, const char* format,
                   const std::function<void(QImageWriter&)>& configure = {}) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (configure) configure(writer);
  if (!writer.write(image)) {
    throw std::runtime_error("cannot write " + std::string(format) + ": " +
                             writer.errorString().toStdString());
  }
  return data.toStdString();
}

// A device-independent bitmap: info header, bit masks, palette, then the pixel bytes as given.
struct Dib {
  // The DIB without the 14-byte file header.
  std::string bytes;
  // Where the pixel bytes start within `bytes`; BmpFile turns it into the file's data offset.
  std::size_t pixelOffset = 0;
};

// The header fields, in order: size, width, height (negative for rows stored top-down), one plane,
// bits per pixel, compression, pixel byte count, 2835 pixels per metre on both axes, palette
// entries used, and 0 important colours.
Dib MakeDib(int width, int height, int bitsPerPixel, int compression, const std::string& pixels,
            const std::vector<std::uint32_t>& palette = {},
            const std::vector<std::uint32_t>& masks = {}, std::uint32_t headerSize = 40) {
  ByteBuilder b;
  b.U32Le(headerSize)
      .U32Le(static_cast<std::uint32_t>(width))
      .U32Le(static_cast<std::uint32_t>(height))
      .U16Le(1)
      .U16Le(static_cast<unsigned>(bitsPerPixel))
      .U32Le(static_cast<std::uint32_t>(compression))
      .U32Le(static_cast<std::uint32_t>(pixels.size()))
      .U32Le(2835)
      .U32Le(2835)
      .U32Le(static_cast<std::uint32_t>(palette.size()))
      .U32Le(0);
  // Larger headers hold the masks (red, green, blue, alpha) in fields of their own.
  for (const std::uint32_t mask : masks) b.U32Le(mask);
  // A 40-byte header takes the masks right after it. Larger headers get zeros for any missing mask
  // slots up to four and are then padded to headerSize; for example 108 with four masks gives 56
  // bytes and then 52 zeros.
  if (headerSize > 40) {
    for (std::size_t i = masks.size(); i < 4; ++i) b.U32Le(0);
    while (b.size() < headerSize) b.U8(0);
  }
  for (const std::uint32_t colour : palette) b.U32Le(colour);  // stored as B, G, R, 0
  // Measured before the pixels are appended, so it counts the header, masks and palette only.
  const std::size_t pixelOffset = b.size();
  b.Text(pixels);
  return {b.bytes(), pixelOffset};
}

// The 14-byte file header: "BM", the file size, the two reserved 16-bit fields as one zero word,
// and the offset of the pixels from the file's start; for palette4.bmp that is 14 + 40 + 16*4 =
// 118.
std::string BmpFile(const Dib& dib) {
  ByteBuilder b;
  b.Text("BM")
      .U32Le(static_cast<std::uint32_t>(14 + dib.bytes.size()))
      .U32Le(0)
      .U32Le(static_cast<std::uint32_t>(14 + dib.pixelOffset))
      .Text(dib.bytes);
  return b.bytes();
}

// The levels are evenly spaced; with count 16 the step is 17, giving 0, 17, ..., 255. Multiplying
// by 0x010101 copies a level into the blue, green and red bytes. Count must be at least 2, because
// count - 1 divides.
std::vector<std::uint32_t> GrayPalette(int count) {
  std::vector<std::uint32_t> palette;
  for (int i = 0; i < count; ++i)
    palette.push_back(static_cast<std::uint32_t>(i * 255 / (count - 1)) * 0x010101u);
  return palette;
}

// Rows bottom-up, each padded to four bytes, of pixels of 1, 4, 8, 16, 24 or 32 bits.
std::string PackRows(int width, int height, int bitsPerPixel,
                     const std::function<std::uint32_t(int x, int y)>& value) {
  ByteBuilder b;
  // BMP stores the bottom row first, so the loop starts at the last y; `start` marks where the row
  // begins, for the padding.
  for (int y = height - 1; y >= 0; --y) {
    const std::size_t start = b.size();
    if (bitsPerPixel < 8) {
      unsigned byte = 0;
      int filled = 0;
      for (int x = 0; x < width; ++x) {
        // Each value is masked to its width and shifted in from the right, so the leftmost pixel
        // ends up in the high bits; for example the 4-bit values 3 and then 7 give 0x37.
        byte = (byte << bitsPerPixel) | (value(x, y) & ((1u << bitsPerPixel) - 1));
        filled += bitsPerPixel;
        if (filled == 8) {
          b.U8(byte);
          byte = 0;
          filled = 0;
        }
      }
      // A partly filled last byte is shifted left so that its pixels sit in the high bits; for
      // example 1-bit pixels in a row of 12 leave four bits, which are shifted by 4.
      if (filled > 0) b.U8(byte << (8 - filled));
    } else {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t v = value(x, y);
        // Pixels of eight bits or more are written lowest byte first, so a 24-bit 0x00RRGGBB
        // becomes the bytes BB, GG, RR.
        for (int i = 0; i < bitsPerPixel / 8; ++i) b.U8(v >> (8 * i));
      }
    }
    // Rows are padded to a multiple of four bytes; for example a 16-pixel 1-bit row of 2 bytes
    // becomes 4, while a 24-bit row of 48 bytes needs no padding.
    b.PadFrom(start, 4);
  }
  return b.bytes();
}

// The alpha is cleared, leaving 0x00RRGGBB.
std::uint32_t Bgr(int x, int y) { return SampleColour(x, y) & 0xFFFFFF; }
std::uint32_t Bgra(int x, int y) { return SampleColour(x, y); }
// The fields are 5-6-5 and match the masks 0xF800, 0x07E0 and 0x001F; for example x=3, y=2 gives
// (6<<11)|(10<<5)|5 = 0x3145.
std::uint32_t Rgb565(int x, int y) {
  const QRgb c = SampleColour(x, y);
  return static_cast<std::uint32_t>(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) |
                                    (qBlue(c) >> 3));
}
// The top bit alternates in a checkerboard as a one-bit alpha, above 5-bit red, green and blue
// fields.
std::uint32_t Argb1555(int x, int y) {
  const QRgb c = SampleColour(x, y);
  return static_cast<std::uint32_t>(((x + y) % 2) << 15 | ((qRed(c) >> 3) << 10) |
                                    ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
}
std::uint32_t Argb4444(int x, int y) {
  const QRgb c = SampleColour(x, y);
  return static_cast<std::uint32_t>(((qAlpha(c) >> 4) << 12) | ((qRed(c) >> 4) << 8) |
                                    ((qGreen(c) >> 4) << 4) | (qBlue(c) >> 4));
}
// Each 8-bit channel is placed in the top eight bits of its 10-bit field, so 255 becomes 1020.
std::uint32_t Rgb101010(int x, int y) {
  const QRgb c = SampleColour(x, y);
  return static_cast<std::uint32_t>(qRed(c) << 22 | qGreen(c) << 12 | qBlue(c) << 2);
}

// Each row: a run of eight pixels, then the other eight in absolute mode.
std::string Rle8Rows() {
  // Each row is an encoded run (count 8, index y%16), then the escape 0, 8 for eight literal
  // bytes, then 0, 0 for the end of the line. Eight literals is an even count, so no pad byte
  // follows. All indices stay under 16, within the 16-entry palette.
  ByteBuilder b;
  for (int y = 0; y < kHeight; ++y) {
    b.U8(8).U8(static_cast<unsigned>(y % 16));
    b.U8(0).U8(8);
    for (int x = 8; x < kWidth; ++x) b.U8(static_cast<unsigned>((x + y) % 16));
    b.U8(0).U8(0);
  }
  // After twelve end-of-line codes the position is already below the last row.
  b.U8(0).U8(2).U8(1).U8(0);  // a delta, then the end of the bitmap
  b.U8(0).U8(1);
  return b.bytes();
}

std::string Rle4Rows() {
  // In 4-bit RLE a run byte holds two indices that alternate along the run, here y%16 and
  // (y+5)%16. The absolute part packs its eight pixels two to a byte (x = 8, 10, 12, 14), which is
  // four bytes, an even count. This encoding ends right after the last row, with no delta.
  ByteBuilder b;
  for (int y = 0; y < kHeight; ++y) {
    b.U8(8).U8(static_cast<unsigned>(((y % 16) << 4) | ((y + 5) % 16)));
    b.U8(0).U8(8);
    for (int x = 8; x < kWidth; x += 2) b.U8(static_cast<unsigned>(((x % 16) << 4) | (y % 16)));
    b.U8(0).U8(0);
  }
  b.U8(0).U8(1);
  return b.bytes();
}

// The compression codes used are 0 for plain, 1 for RLE8, 2 for RLE4, 3 for bit fields and 6 for
// alpha bit fields; header sizes 108 and 124 give the longer header variants. index2 is a
// checkerboard and index16 makes diagonal stripes.
std::vector<SeedFile> BmpSeeds() {
  const auto index16 = [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 16); };
  const auto index2 = [](int x, int y) { return static_cast<std::uint32_t>((x ^ y) & 1); };
  return {
      {"qt-rgb24.bmp", Encode(Sample(QImage::Format_RGB32), "bmp")},
      {"qt-palette8.bmp", Encode(Sample(QImage::Format_Indexed8), "bmp")},
      {"qt-mono.bmp", Encode(Sample(QImage::Format_Mono), "bmp")},
      {"palette1.bmp", BmpFile(MakeDib(kWidth, kHeight, 1, 0, PackRows(kWidth, kHeight, 1, index2),
                                       GrayPalette(2)))},
      {"palette4.bmp", BmpFile(MakeDib(kWidth, kHeight, 4, 0, PackRows(kWidth, kHeight, 4, index16),
                                       GrayPalette(16)))},
      {"rle8.bmp", BmpFile(MakeDib(kWidth, kHeight, 8, 1, Rle8Rows(), GrayPalette(16)))},
      {"rle4.bmp", BmpFile(MakeDib(kWidth, kHeight, 4, 2, Rle4Rows(), GrayPalette(16)))},
      {"bitfields16.bmp",
       BmpFile(MakeDib(kWidth, kHeight, 16, 3, PackRows(kWidth, kHeight, 16, Rgb565), {},
                       {0xF800, 0x07E0, 0x001F}))},
      {"rgb32.bmp", BmpFile(MakeDib(kWidth, kHeight, 32, 0, PackRows(kWidth, kHeight, 32, Bgr)))},
      {"rgb555.bmp",
       BmpFile(MakeDib(kWidth, kHeight, 16, 0, PackRows(kWidth, kHeight, 16, Argb1555)))},
      {"argb1555-v5.bmp",
       BmpFile(MakeDib(kWidth, kHeight, 16, 3, PackRows(kWidth, kHeight, 16, Argb1555), {},
                       {0x7C00, 0x03E0, 0x001F, 0x8000}, 124))},
      {"argb4444-alpha-bitfields.bmp",
       BmpFile(MakeDib(kWidth, kHeight, 16, 6, PackRows(kWidth, kHeight, 16, Argb4444), {},
                       {0x0F00, 0x00F0, 0x000F, 0xF000}))},
      {"rgb101010.bmp",
       BmpFile(MakeDib(kWidth, kHeight, 32, 3, PackRows(kWidth, kHeight, 32, Rgb101010), {},
                       {0x3FF00000, 0x000FFC00, 0x000003FF}))},
      {"argb8888-v4.bmp",
       BmpFile(MakeDib(kWidth, kHeight, 32, 3, PackRows(kWidth, kHeight, 32, Bgra), {},
                       {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 108))},
      {"top-down24.bmp",
       BmpFile(MakeDib(kWidth, -kHeight, 24, 0, PackRows(kWidth, kHeight, 24, Bgr)))},
  };
}

// named-colours uses three characters per pixel ("6 2 4 3" is width, height, colour count and
// characters per pixel), a colour name with spaces, several keys per colour and None. xpm2 uses
// the XPM2 header without C syntax and a 48-bit hex colour.
std::vector<SeedFile> XpmSeeds() {
  return {
      {"few-colours.xpm", Encode(FewColours(QImage::Format_ARGB32), "xpm")},
      {"gradient.xpm", Encode(Sample(QImage::Format_RGB32), "xpm")},  // two characters a pixel
      {"named-colours.xpm",
       "/* XPM */\nstatic char *named[] = {\n/* values */\n\"6 2 4 3\",\n\"r  c red\",\n"
       "\"sb  c Light Sky Blue s sky\",\n\"g  g gray50 c #808\",\n\"n  c None m white\",\n"
       "\"r  sb g  n  r  sb \",\n\"n  n  g  g  r  r  \"\n};\n"},
      {"xpm2.xpm", "! XPM2\n4 2 2 1\n# c #FFFFFFFFFFFF\n. c black\n#.#.\n.#.#\n"},
  };
}

// One seed per pixel layout (8- and 16-bit, colour, gray, palette and one-bit), each made by
// handing Qt's PNG writer an image of that format.
std::vector<SeedFile> PngSeeds() {
  return {
      {"rgb8.png", Encode(Sample(QImage::Format_RGB32), "png")},
      {"rgba8.png", Encode(Sample(QImage::Format_ARGB32), "png")},
      {"gray8.png", Encode(Sample(QImage::Format_Grayscale8), "png")},
      {"palette.png", Encode(FewColours(QImage::Format_Indexed8), "png")},
      {"mono.png", Encode(Sample(QImage::Format_Mono), "png")},
      {"rgb16.png", Encode(Sample(QImage::Format_RGBX64), "png")},
      {"rgba16.png", Encode(Sample(QImage::Format_RGBA64), "png")},
      {"gray16.png", Encode(Sample(QImage::Format_Grayscale16), "png")},
  };
}

// Puts eight values to a line separated by spaces, then a final newline; with count 12 the second
// line holds 8-11 and ends with a space before the newline.
std::string Samples(int count, const std::function<std::string(int i)>& sample) {
  std::string text;
  for (int i = 0; i < count; ++i) text += sample(i) + (i % 8 == 7 ? "\n" : " ");
  return text + "\n";
}

std::vector<SeedFile> PnmSeeds() {
  // i*37 modulo maxValue+1 spreads the samples over the full range; for example i=1 with a maximum
  // of 15 gives 5.
  const auto value = [](int i, int maxValue) { return std::to_string(i * 37 % (maxValue + 1)); };
  // At 12 pixels wide a row needs 12 bits, so each row is two bytes; the last four bits of the
  // second byte are row padding.
  std::string p4 = "P4\n12 3\n";
  for (int y = 0; y < 3; ++y)
    p4 += std::string{static_cast<char>(0xA5 ^ y), static_cast<char>(0x30)};
  std::string p5 = "P5\n4 3\n255\n";
  for (int i = 0; i < 12; ++i) p5 += static_cast<char>(i * 21);
  // The whole header is on one line separated by spaces; a maximum of 65535 makes each sample two
  // bytes, high byte first.
  std::string p5Wide = "P5 4 3 65535 ";
  for (int i = 0; i < 12; ++i)
    p5Wide += std::string{static_cast<char>(i * 20), static_cast<char>(i)};
  std::string p6 = "P6\n# a comment\n4 3\n255\n";
  for (int i = 0; i < 36; ++i) p6 += static_cast<char>(i * 7);
  // A maximum above 255 also makes samples two bytes each; v = i*27 reaches at most 945, which
  // stays within 1000.
  std::string p6Wide = "P6\n4 3\n1000\n";
  for (int i = 0; i < 36; ++i) {
    const int v = i * 27;
    p6Wide += std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
  }
  return {
      {"p1.pbm",
       "P1\n# plain bitmap\n4 3\n" + Samples(12, [](int i) { return std::to_string(i % 3 == 0); })},
      {"p2.pgm", "P2\n4 3\n15\n" + Samples(12, [&](int i) { return value(i, 15); })},
      {"p3.ppm", "P3 3 2 255\n" + Samples(18, [&](int i) { return value(i, 255); })},
      {"p4.pbm", p4},
      {"p5.pgm", p5},
      {"p5-16bit.pgm", p5Wide},
      {"p6.ppm", p6},
      {"p6-16bit.ppm", p6Wide},
  };
}

// width and height go into the directory entry; `data` is stored whole as that image's payload.
struct IconImage {
  int width;
  int height;
  int bitsPerPixel;
  std::string data;  // a DIB with its mask, or a PNG file
};

// An icon image as ICO and CUR store it: a DIB of twice the height, the colour rows then the
// one-bit mask.
IconImage BmpIconImage(int width, int height, int bitsPerPixel) {
  // For palette depths the value is an index, (x+2y) modulo the colour count; deeper images use
  // the gradient with its alpha.
  const auto colour = [&](int x, int y) -> std::uint32_t {
    return bitsPerPixel <= 8 ? static_cast<std::uint32_t>((x + 2 * y) % (1 << bitsPerPixel))
                             : Bgra(x, y);
  };
  // The AND mask is set only on the diagonal.
  const auto mask = [](int x, int y) { return static_cast<std::uint32_t>(x == y); };
  // The two PackRows calls pad their rows separately, so a 16-wide mask row is 2 bytes padded to
  // 4.
  const std::string pixels =
      PackRows(width, height, bitsPerPixel, colour) + PackRows(width, height, 1, mask);
  const auto palette =
      bitsPerPixel <= 8 ? GrayPalette(1 << bitsPerPixel) : std::vector<std::uint32_t>{};
  // Only the DIB bytes are kept, with no BMP file header, and pixelOffset is dropped; the DIB
  // declares twice the height, while the directory keeps the real one.
  return {width, height, bitsPerPixel,
          MakeDib(width, 2 * height, bitsPerPixel, 0, pixels, palette).bytes};
}

IconImage PngIconImage(int width, int height) {
  return {width, height, 32, Encode(Sample(QImage::Format_ARGB32, width, height), "png")};
}

// Writes a 6-byte header (reserved 0, type, count) and then one 16-byte entry per image; the
// payloads start at 6 + 16*count, which is 38 for two images.
std::string IconFile(int type, const std::vector<IconImage>& images) {
  ByteBuilder b;
  b.U16Le(0).U16Le(static_cast<unsigned>(type)).U16Le(static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const IconImage& image : images) {
    const bool cursor = type == 2;
    // A byte holds each dimension, so sizes are taken modulo 256 (256 and 16384 both become 0).
    // The colour count is 1<<bits below 8 bits, for example 16 for 4-bit, and 0 otherwise.
    b.U8(static_cast<unsigned>(image.width % 256))
        .U8(static_cast<unsigned>(image.height % 256))
        .U8(image.bitsPerPixel < 8 ? 1u << image.bitsPerPixel : 0)
        .U8(0)
        .U16Le(cursor ? 3 : 1)  // a cursor's hot spot, else planes and depth
        .U16Le(cursor ? 5 : static_cast<unsigned>(image.bitsPerPixel))
        .U32Le(static_cast<std::uint32_t>(image.data.size()))
        .U32Le(offset);
    // The offsets add up, so payloads follow each other in directory order with no gaps.
    offset += static_cast<std::uint32_t>(image.data.size());
  }
  for (const IconImage& image : images) b.Text(image.data);
  return b.bytes();
}

std::vector<SeedFile> IconSeeds(int type, const char* extension) {
  const std::string ext = extension;
  std::vector<SeedFile> seeds = {
      {"bmp32." + ext, IconFile(type, {BmpIconImage(16, 16, 32)})},
      {"bmp24-masked." + ext, IconFile(type, {BmpIconImage(16, 16, 24)})},
      {"bmp8." + ext, IconFile(type, {BmpIconImage(16, 16, 8)})},
      {"bmp4-and-bmp1." + ext, IconFile(type, {BmpIconImage(16, 16, 4), BmpIconImage(8, 8, 1)})},
      {"png." + ext, IconFile(type, {PngIconImage(16, 16)})},
      {"bmp-and-png." + ext, IconFile(type, {BmpIconImage(8, 8, 24), PngIconImage(12, 12)})},
  };
  // The seed written by Qt is added only for type 1.
  if (type == 1) seeds.push_back({"qt." + ext, Encode(Sample(QImage::Format_ARGB32), "ico")});
  return seeds;
}

// A 16 x 16 plane in the old icon resources' run-length code: eight repeats, eight literals.
std::string IcnsRlePlane(int channel) {
  // Each row is 11 bytes: control 0x85 repeats the next byte eight times (0x85 - 0x80 + 3), then
  // control 7 introduces eight literal bytes.
  ByteBuilder b;
  for (int y = 0; y < 16; ++y) {
    b.U8(0x80 + 8 - 3).U8(static_cast<unsigned>(y * 16 + channel * 40));
    b.U8(8 - 1);
    for (int x = 8; x < 16; ++x)
      b.U8(static_cast<unsigned>((SampleColour(x, y) >> (16 - 8 * channel)) & 0xFF));
  }
  return b.bytes();
}

std::string IcnsFile(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The length at offset 4 is written as 0 and patched once all entries are in; each entry's
  // length includes its own 8-byte type and length.
  ByteBuilder b;
  b.Text("icns").U32Be(0);
  for (const auto& [type, data] : entries) {
    b.Text(type).U32Be(static_cast<std::uint32_t>(8 + data.size())).Text(data);
  }
  // The total length includes the 8-byte file header.
  b.PatchU32Be(4, static_cast<std::uint32_t>(b.size()));
  return b.bytes();
}

std::vector<SeedFile> IcnsSeeds() {
  // alpha is a 16 x 16 mask whose values fall from 255; bits holds 32 bytes of picture and then a
  // 32-byte mask with every bit set.
  std::string alpha;
  for (int i = 0; i < 256; ++i) alpha += static_cast<char>(255 - i);
  std::string bits;  // ics#: a 16 x 16 one-bit picture, then its mask
  for (int i = 0; i < 32; ++i) bits += static_cast<char>(i % 2 ? 0x5A : 0xC3);
  bits += std::string(32, '\xFF');
  // The red, green and blue planes follow one another, the layout that is32 expects.
  const std::string rle = IcnsRlePlane(0) + IcnsRlePlane(1) + IcnsRlePlane(2);
  return {
      {"qt16.icns", Encode(Sample(QImage::Format_ARGB32, 16, 16), "icns")},
      {"qt32.icns", Encode(Sample(QImage::Format_ARGB32, 32, 32), "icns")},
      {"rle-and-mask.icns", IcnsFile({{"is32", rle}, {"s8mk", alpha}})},
      {"one-bit.icns", IcnsFile({{"ics#", bits}})},
      {"png-entry.icns",
       IcnsFile({{"icp4", Encode(Sample(QImage::Format_ARGB32, 16, 16), "png")}})},
      {"png-among-unused-entries.icns",
       IcnsFile({{"TOC ", std::string("ic07\0\0\0\x10", 8)},
                 {"icnV", std::string("\x42\xC8\0\0", 4)},
                 {"slct", IcnsFile({{"is32", rle}, {"s8mk", alpha}})},
                 {"info", "<?xml version=\"1.0\"?><plist/>"},
                 {"\xFD\xD9\x2F\xA8", IcnsFile({{"ics#", bits}})},
                 {"ic07", Encode(Sample(QImage::Format_ARGB32, 16, 16), "png")}})},
      {"mixed.icns", IcnsFile({{"ics#", bits},
                               {"is32", rle},
                               {"s8mk", alpha},
                               {"icp5", Encode(Sample(QImage::Format_ARGB32, 32, 32), "png")}})},
  };
}

std::vector<SeedFile> JpegSeeds() {
  const auto progressive = [](QImageWriter& writer) { writer.setProgressiveScanWrite(true); };
  // Optimized coding at quality 20 gives different Huffman tables and coarser quantization than
  // the baseline seed.
  const auto optimized = [](QImageWriter& writer) {
    writer.setOptimizedWrite(true);
    writer.setQuality(20);
  };
  return {
      {"baseline.jpg", Encode(Sample(QImage::Format_RGB32), "jpeg")},
      {"progressive.jpg", Encode(Sample(QImage::Format_RGB32), "jpeg", progressive)},
      {"gray.jpg", Encode(Sample(QImage::Format_Grayscale8), "jpeg")},
      {"gray-progressive.jpg", Encode(Sample(QImage::Format_Grayscale8), "jpeg", progressive)},
      {"optimized.jpg", Encode(Sample(QImage::Format_RGB32), "jpeg", optimized)},
  };
}

std::vector<SeedFile> TableSeeds() {
  // full has 256 lines, each a byte repeated twice and then CRLF; one-too-many adds one empty line
  // after them.
  std::string full;
  for (int i = 0; i < 256; ++i) full += std::string(2, static_cast<char>(i)) + "\r\n";
  return {
      {"crlf.txt", "##\r\n++\r\n..\r\n  \r\n"},
      {"mixed-ends.txt", "ab\ncd\r\nef\rgh"},
      {"ctrl-z.txt", "##\r\n++x\x1A..\r\n"},
      {"bom-and-nul.txt", std::string("\xEF\xBB\xBF\r\n\t\0\r\n", 9)},
      {"full.txt", full},
      {"one-too-many.txt", full + "\r\n"},
      {"short-line.txt", "##\r\n+\r\n"},
  };
}

// Writes the data length, the type and the data, then a CRC-32 over the type and data only, which
// is why it starts 4 bytes in and covers size + 4 bytes.
std::string PngChunk(const std::string& type, const std::string& data) {
  ByteBuilder b;
  b.U32Be(static_cast<std::uint32_t>(data.size())).Text(type).Text(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(b.bytes().data() + 4);
  b.U32Be(static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(data.size() + 4))));
  return b.bytes();
}

// A 1-bit 16384 x 16384 PNG, the largest picture allowed, without its last row: 34 KB that
// fill 1 GiB of pixels before they fail.
std::string PngCutShortAtTheEnd() {
  constexpr std::uint32_t kSide = 16384;
  // Each of the 16383 rows is a filter byte plus 2048 bytes, 33,568,767 zero bytes in all.
  const std::string rows(static_cast<std::size_t>(kSide - 1) * (1 + kSide / 8), '\0');
  // compressBound sizes the buffer for the worst case; compress2 lowers `length` to the real size,
  // and the buffer is trimmed to it.
  uLongf length = compressBound(static_cast<uLong>(rows.size()));
  std::string deflated(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &length,
                reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()),
                9) != Z_OK) {
    throw std::runtime_error("cannot deflate");
  }
  deflated.resize(length);
  ByteBuilder header;
  // IHDR: width, height, bit depth 1, colour type 0 (gray), then compression, filter and interlace
  // all 0.
  header.U32Be(kSide).U32Be(kSide).U8(1).U8(0).U8(0).U8(0).U8(0);
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", header.bytes()) + PngChunk("IDAT", deflated) +
         PngChunk("IEND", "");
}

// For the large mode: the files that cost the most for their size, which must stay within its
// time and memory limits.
std::map<std::string, std::vector<SeedFile>> LargeSeeds() {
  std::vector<SeedFile> jpegs;
  int next = 0;
  for (const test::JpegBomb& bomb : test::JpegBombs()) {
    // The bombs from the test support are numbered in order: bomb-0.jpg, bomb-1.jpg and so on.
    jpegs.push_back({"bomb-" + std::to_string(next++) + ".jpg", test::CraftedJpegBytes(bomb.jpeg)});
  }
  jpegs.push_back({"costliest-allowed-scans.jpg", test::CraftedJpegBytes(test::ProgressiveWithScans(
                                                      16384, 16384, test::kMaxFullPasses))});
  const std::string png = PngCutShortAtTheEnd();
  const IconImage image{16384, 16384, 32, png};
  // The same PNG is stored four times; its 16384 sides go into the directory as 0.
  const std::vector<IconImage> images(4, image);
  // The "large-" keys name harnesses of their own, next to the ordinary ones below.
  return {
      {"large-jpg", jpegs},
      {"large-ico", {{"four-failing.ico", IconFile(1, images)}}},
      {"large-cur", {{"four-failing.cur", IconFile(2, images)}}},
      {"large-icns",
       {{"four-failing.icns",
         IcnsFile({{"ic07", png}, {"ic08", png}, {"ic09", png}, {"ic10", png}})}}},
  };
}

}  // namespace

std::map<std::string, std::vector<SeedFile>> MakeSeedFiles() {
  std::map<std::string, std::vector<SeedFile>> seeds = LargeSeeds();
  // merge moves across only the keys that are not already present. None of these overlap the
  // "large-" keys, so every harness keeps its seeds.
  seeds.merge(std::map<std::string, std::vector<SeedFile>>{
      {"table", TableSeeds()},
      {"bmp", BmpSeeds()},
      {"xpm", XpmSeeds()},
      {"png", PngSeeds()},
      {"pnm", PnmSeeds()},
      {"ico", IconSeeds(1, "ico")},
      {"cur", IconSeeds(2, "cur")},
      {"icns", IcnsSeeds()},
      {"jpg", JpegSeeds()},
  });
  return seeds;
}

}  // namespace tonquil::fuzz
