/*
 * Builds the picture bytes that the picture tests start from. Varied draws a repeatable colour and
 * alpha pattern, and VariedOpaque drops its alpha. Ppm and Icns assemble PPM and ICNS bytes by
 * hand. Samples pairs a file name with the bytes of each format and variant, taken from Qt's
 * encoders, from the fixture builders, or written out as literal text.
 */
#include "tests/picture/sample_pictures.h"

#include "tests/picture/picture_fixtures.h"

namespace tonquil::testing {

QImage Varied(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // qRgba keeps only the low 8 bits of each channel, so the ramps wrap: x = 7 gives red 280,
      // which is stored as 24. Alpha is 0 along row 0 and column 0, and (x * y * 37) % 256
      // elsewhere, e.g. 37 at (1, 1) and 222 at (2, 3).
      image.setPixel(x, y, qRgba(x * 40, y * 50, (x + y) * 20, (x * y * 37) % 256));
    }
  }
  return image;
}

QImage VariedOpaque(int width, int height) {
  // Format_RGB32 holds no alpha, so every pixel of the copy reads back opaque.
  return Varied(width, height).convertToFormat(QImage::Format_RGB32);
}

namespace {

// Writes the opaque 5 x 4 picture as a PNM with a comment line in its header; plain switches from
// binary to decimal samples.
QByteArray Ppm(const char* magic, int maxValue, bool plain) {
  const QImage image = VariedOpaque(5, 4);
  QByteArray bytes =
      QByteArray(magic) + "\n# made here\n5 4\n" + QByteArray::number(maxValue) + "\n";
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const QRgb pixel = image.pixel(x, y);
      for (int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) {
        // Integer scaling to maxValue: a red of 200 at maxValue 1000 gives 200000 / 255 = 784.
        const int sample = channel * maxValue / 255;
        if (plain) {
          bytes += QByteArray::number(sample) + ' ';
        } else if (maxValue > 255) {
          // Above 255 each sample takes two bytes, high byte first, so 784 is written as 0x03 then
          // 0x10.
          bytes.append(static_cast<char>(sample >> 8));
          bytes.append(static_cast<char>(sample & 0xFF));
        } else {
          bytes.append(static_cast<char>(sample));
        }
      }
    }
  }
  return bytes;
}

// A 16 x 16 ICNS image in the old run-length RGB form with its 8-bit mask, beside a PNG one.
QByteArray Icns() {
  QByteArray runs;
  for (const char value : {'\x20', '\x80', '\xE0'}) {
    runs += QByteArray("\xFF", 1) + value + QByteArray("\xFB", 1) + value;  // 130 + 126 pixels
  }
  // Pixel i gets mask value i, so each value from 0 to 255 appears exactly once.
  QByteArray mask(256, '\0');
  for (int i = 0; i < 256; ++i) mask[i] = static_cast<char>(i);
  return IcnsFile({{"is32", runs}, {"s8mk", mask}, {"icp4", Encoded(Varied(16, 16), "png")}});
}

}  // namespace

std::vector<Sample> Samples() {
  // plain.pbm spreads its 21 digits with and without spaces between them. raw.pbm passes its
  // length of 11 because its data holds a zero byte, and at width 9 each of its two rows takes two
  // bytes.
  return {
      {"picture.bmp", Encoded(VariedOpaque(6, 5), "bmp")},
      {"palette.bmp", Encoded(VariedOpaque(6, 5).convertToFormat(QImage::Format_Indexed8), "bmp")},
      {"picture.xpm", Encoded(Varied(6, 5), "xpm")},
      {"picture.png", Encoded(Varied(6, 5), "png")},
      {"raw.ppm", Ppm("P6", 255, false)},
      {"raw16.ppm", Ppm("P6", 1000, false)},
      {"plain.ppm", Ppm("P3", 255, true)},
      {"plain.pbm", "P1\n# c\n7 3\n0101010 1 1 1 0 0 0 0\n1111111\n"},
      {"raw.pbm", QByteArray("P4 9 2\n\xAA\x80\x55\x00", 11)},
      {"picture.ico", IconFile(1, {BmpIconImage(Varied(8, 8)), PngIconImage(Varied(12, 12)),
                                   PaletteBmpIconImage(8, 8, qRgb(9, 99, 199))})},
      {"picture.cur", IconFile(2, {BmpIconImage(Varied(6, 5))})},
      {"picture.icns", Icns()},
      {"picture.jpg", Encoded(VariedOpaque(16, 16), "jpeg", 80)},
      {"565-v5.bmp", Bmp({124, 16, kBitFields, k565, 3}, {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410})},
      {"1555.bmp", Bmp({124, 16, kBitFields, k1555, 2}, {0xFC00, 0x7C00, 0x83E0, 0x001F, 0x8000})},
      {"101010.bmp",
       Bmp({40, 32, kBitFields, k101010, 2}, {0x3FFFFFFF, 0x3FF00000, 0x000FFC00, 0x20080200})},
      {"masked24.ico", IconFile(1, {MaskedIcon(24, {false, true, false, true, true}, 3)})},
      {"unused-entries.icns",
       IcnsFile({{"TOC ", QByteArray("ic07\0\0\0\x10", 8)},
                 {"slct", IcnsFile({{"icp4", Encoded(Varied(4, 4), "png")}})},
                 {"ic07", Encoded(Varied(6, 5), "png")}})},
      {"named.xpm",
       "/* XPM */\nstatic char *n[] = {\n\"4 2 3 2\",\n\"r. c red\",\n\"s  c Light Sky Blue\",\n"
       "\"nn c None\",\n\"r.s nnr.\",\n\"nnnns r.\"\n};\n"},
      {"xpm2.xpm", "! XPM2\n3 2 2 1\na c #FFF\nb c gray50\naba\nbab\n"},
  };
}

}  // namespace tonquil::testing
