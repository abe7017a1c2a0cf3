// Variants of BMP, icon and XPM files that ordinary tools write, read back as the gray levels
// of a 256-line table, so that every pixel's level shows exactly.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert_picture.h"
#include "load_picture.h"
#include "picture_fixtures.h"

namespace tonquil {
namespace {

using testing::Encoded;
using testing::FixtureDir;

// Level L is written as the two letters 'A' + L / 16 and 'a' + L % 16.
GrayLevels AllLevels() {
  GrayLevels levels;
  for (int level = 0; level < 256; ++level) {
    auto& code = levels.GrayTable[static_cast<std::size_t>(level)];
    code.bytes = {static_cast<char>('A' + level / 16), static_cast<char>('a' + level % 16)};
    code.length = 2;
  }
  levels.MaxLevel = 255;
  return levels;
}

// The levels of the picture's first row, as the text art holds them.
std::vector<int> FirstRowLevels(const FixtureDir& dir, const QString& picturePath) {
  QImage picture = LoadPicture(picturePath);
  const QString output = dir.Path("art.txt");
  ConvertPicture(ViewOf(picture), AllLevels(), output.toStdString());
  QFile file(output);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray art = file.readAll();
  std::vector<int> levels;
  for (qsizetype i = 0; i + 1 < art.size() && art[i] != '\r'; i += 2) {
    levels.push_back((art[i] - 'A') * 16 + (art[i + 1] - 'a'));
  }
  return levels;
}

void Append16(QByteArray& bytes, quint32 value) {
  bytes.append(static_cast<char>(value & 0xFF));
  bytes.append(static_cast<char>((value >> 8) & 0xFF));
}
void Append32(QByteArray& bytes, quint32 value) {
  Append16(bytes, value & 0xFFFF);
  Append16(bytes, value >> 16);
}

constexpr quint32 kRgb = 0;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;

struct BmpLayout {
  int headerSize = 40;  // 40, 52, 56, 108 or 124
  int bitCount = 16;
  quint32 compression = kBitFields;
  std::vector<quint32> masks;  // red, green, blue and maybe alpha
  int rows = 1;                // the pixels repeated on every row
  bool topDown = false;
};

// A BMP file of the given pixels, each stored in bitCount / 8 bytes.
QByteArray Bmp(const BmpLayout& layout, const std::vector<quint32>& pixels) {
  QByteArray header;
  Append32(header, static_cast<quint32>(layout.headerSize));
  Append32(header, static_cast<quint32>(pixels.size()));
  Append32(header, static_cast<quint32>(layout.topDown ? -layout.rows : layout.rows));
  Append16(header, 1);
  Append16(header, static_cast<quint32>(layout.bitCount));
  Append32(header, layout.compression);
  header.append(QByteArray(20, '\0'));  // image size, resolution, colours used and important
  QByteArray masks;
  for (const quint32 mask : layout.masks) Append32(masks, mask);
  if (layout.headerSize == 40) {
    header += masks;
  } else {
    header += masks.leftJustified(16, '\0', true);
    header = header.leftJustified(layout.headerSize, '\0', true);
  }
  QByteArray rows;
  for (int y = 0; y < layout.rows; ++y) {
    const qsizetype start = rows.size();
    for (const quint32 pixel : pixels) {
      if (layout.bitCount == 16) {
        Append16(rows, pixel);
      } else {
        Append32(rows, pixel);
      }
    }
    while ((rows.size() - start) % 4 != 0) rows.append('\0');
  }
  QByteArray file = "BM";
  Append32(file, static_cast<quint32>(14 + header.size() + rows.size()));
  Append32(file, 0);
  Append32(file, static_cast<quint32>(14 + header.size()));
  return file + header + rows;
}

const std::vector<quint32> k555 = {0x7C00, 0x03E0, 0x001F};
const std::vector<quint32> k565 = {0xF800, 0x07E0, 0x001F};
const std::vector<quint32> k1555 = {0x7C00, 0x03E0, 0x001F, 0x8000};
const std::vector<quint32> k4444 = {0x0F00, 0x00F0, 0x000F, 0xF000};
const std::vector<quint32> k101010 = {0x3FF00000, 0x000FFC00, 0x000003FF};
const std::vector<quint32> k8888 = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// An icon image as a BMP of `bitCount` bits (1, 4, 8 or 24) whose colour rows are all black, with
// an AND mask that hides the pixels marked in `hidden`.
QByteArray MaskedIconImage(int bitCount, const std::vector<bool>& hidden, int rows) {
  const int width = static_cast<int>(hidden.size());
  QByteArray image;
  Append32(image, 40);
  Append32(image, static_cast<quint32>(width));
  Append32(image, static_cast<quint32>(2 * rows));
  Append16(image, 1);
  Append16(image, static_cast<quint32>(bitCount));
  image.append(QByteArray(24, '\0'));
  if (bitCount <= 8) {
    for (int i = 0; i < (1 << bitCount); ++i) Append32(image, i == 0 ? 0 : 0xFFFFFF);
  }
  const int colourRowBytes = (width * bitCount + 31) / 32 * 4;
  const int maskRowBytes = (width + 31) / 32 * 4;
  image += QByteArray(colourRowBytes * rows, '\0');  // index 0 or the colour black
  for (int y = 0; y < rows; ++y) {
    QByteArray mask(maskRowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      if (hidden[static_cast<std::size_t>(x)])
        mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
    }
    image += mask;
  }
  return image;
}

testing::IconImage MaskedIcon(int bitCount, const std::vector<bool>& hidden, int rows = 2) {
  return {MaskedIconImage(bitCount, hidden, rows), static_cast<int>(hidden.size()), rows, bitCount};
}

// A 32-bit icon image, opaque black, whose AND mask marks every pixel: its alpha decides.
testing::IconImage OpaqueIconWithFullMask() {
  testing::IconImage icon = testing::BmpIconImage(testing::Filled(4, 2, qRgb(0, 0, 0)));
  icon.data.replace(icon.data.size() - 8, 8, QByteArray(8, '\xFF'));
  return icon;
}

QByteArray Xpm(const QByteArray& body) {
  return "/* XPM */\nstatic char *x[] = {\n" + body + "};\n";
}

// An ICNS entry holding another ICNS file, as the dark-mode and selected variants do.
QByteArray NestedIcns(QRgb colour) {
  return testing::IcnsFile({{"ic07", Encoded(testing::Filled(256, 256, colour), "png")}});
}

// Wider than one 32-bit mask word, the last pixel hidden.
std::vector<bool> LastOf33Hidden() {
  std::vector<bool> hidden(33, false);
  hidden.back() = true;
  return hidden;
}

// Black where shown, white where hidden.
std::vector<int> LevelsOf(const std::vector<bool>& hidden) {
  std::vector<int> levels;
  for (const bool h : hidden) levels.push_back(h ? 255 : 0);
  return levels;
}

struct LevelsCase {
  const char* fileName;
  QByteArray bytes;
  std::vector<int> levels;  // of the first row
  int tolerance;            // where a 5- or 6-bit channel may round either way
};

TEST(PictureVariants, ReadAsTheirBitsSay) {
  const std::vector<quint32> fourColours555 = {0x7FFF, 0x7C00, 0x0000, 0x4210};
  const QImage stripes = [] {
    QImage image(4, 4, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 0), qRgba(0, 0, 0, 0)};
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) image.setPixel(x, y, colours[x]);
    }
    return image;
  }();
  const QByteArray stripesPng = Encoded(stripes, "png");
  const QByteArray tocEntry = QByteArray("ic07") + QByteArray("\0\0\0\x10", 4);
  const LevelsCase cases[] = {
      // White, red, black and mid gray (16 of 31): the 5-bit channels fill their low bits.
      {"555-rgb.bmp", Bmp({40, 16, kRgb, {}}, fourColours555), {255, 85, 0, 132}, 1},
      {"555-bitfields.bmp", Bmp({40, 16, kBitFields, k555}, fourColours555), {255, 85, 0, 132}, 1},
      {"565.bmp",
       Bmp({40, 16, kBitFields, k565}, {0xFFFF, 0xF800, 0x0000, 0x8410}),
       {255, 85, 0, 131},
       1},
      {"565-v4.bmp",
       Bmp({108, 16, kBitFields, k565}, {0xFFFF, 0xF800, 0x0000, 0x8410}),
       {255, 85, 0, 131},
       1},
      {"565-top-down.bmp",
       Bmp({40, 16, kBitFields, k565, 3, true}, {0xFFFF, 0xF800, 0x0000}),
       {255, 85, 0},
       0},
      // Alpha set is opaque; clear is transparent, so white.
      {"1555-v5.bmp",
       Bmp({124, 16, kBitFields, k1555}, {0xFC00, 0x8000, 0x0000, 0xFFFF}),
       {85, 0, 255, 255},
       0},
      {"1555-v3.bmp", Bmp({56, 16, kBitFields, k1555}, {0xFC00, 0x8000, 0x0000}), {85, 0, 255}, 0},
      {"4444-v5.bmp", Bmp({124, 16, kBitFields, k4444}, {0xFF00, 0xF000, 0x0F00}), {85, 0, 255}, 0},
      {"4444-alpha-bitfields.bmp",
       Bmp({40, 16, kAlphaBitFields, k4444}, {0xFF00, 0xF000, 0x0000}),
       {85, 0, 255},
       0},
      // Without an alpha mask the unused bits say nothing.
      {"555-v5-no-alpha-mask.bmp", Bmp({124, 16, kRgb, {}}, {0x7C00, 0x8000}), {85, 0}, 0},
      {"101010.bmp",
       Bmp({40, 32, kBitFields, k101010}, {0x3FFFFFFF, 0x3FF00000, 0, 0x20080200}),
       {255, 85, 0, 128},
       0},
      {"101010-v5.bmp",
       Bmp({124, 32, kBitFields, k101010}, {0x3FFFFFFF, 0x3FF00000, 0, 0xC0000000}),
       {255, 85, 0, 0},
       0},
      {"8888-v5.bmp",
       Bmp({124, 32, kBitFields, k8888}, {0xFFFF0000, 0x80000000, 0x00000000}),
       {85, 127, 255},
       0},
      {"32-rgb-high-byte.bmp", Bmp({40, 32, kRgb, {}}, {0x00FF0000, 0x12000000}), {85, 0}, 0},
      {"24-bit-masked.ico",
       testing::IconFile(1, {MaskedIcon(24, {false, true, false, true})}),
       {0, 255, 0, 255},
       0},
      {"8-bit-masked.ico",
       testing::IconFile(1, {MaskedIcon(8, {true, false, false})}),
       {255, 0, 0},
       0},
      {"4-bit-masked.ico",
       testing::IconFile(1, {MaskedIcon(4, {true, true, false})}),
       {255, 255, 0},
       0},
      {"1-bit-masked.ico", testing::IconFile(1, {MaskedIcon(1, LastOf33Hidden())}),
       LevelsOf(LastOf33Hidden()), 0},
      {"24-bit-masked.cur", testing::IconFile(2, {MaskedIcon(24, {false, true})}), {0, 255}, 0},
      {"32-bit-alpha-wins.ico", testing::IconFile(1, {OpaqueIconWithFullMask()}), {0, 0, 0, 0}, 0},
      {"png-among-unused-entries.icns",
       testing::IcnsFile({{"TOC ", tocEntry},
                          {"icnV", QByteArray("\x42\xC8\0\0", 4)},
                          {"slct", NestedIcns(qRgb(0, 0, 0))},
                          {"sbtp", QByteArray("template")},
                          {"info", QByteArray("<?xml version=\"1.0\"?><plist/>")},
                          {QByteArray("\xFD\xD9\x2F\xA8", 4), NestedIcns(qRgb(0, 0, 0))},
                          {"ic07", stripesPng}}),
       {255, 85, 0, 255},
       0},
      {"colour-names.xpm",
       Xpm("\"5 1 5 1\",\n\"r c red\",\n\"s c Light Sky Blue\",\n\"g c gray50\",\n"
           "\"n c None\",\n\"w c WHITE\",\n\"rsgnw\"\n"),
       {85, 197, 127, 255, 255},
       0},
      {"hex-colours.xpm",
       Xpm("\"5 1 5 1\",\n\"a c #FFF\",\n\"b c #808080\",\n\"c c #FFFFFFFFF\",\n"
           "\"d c #800080008000\",\n\"e c #000\",\n\"abcde\"\n"),
       {255, 128, 255, 128, 0},
       0},
      {"two-chars-and-keys.xpm",
       Xpm("\"3 1 3 2\",\n/* comment */\"aa s bg c None m white\",\n\"a. m black\",\n"
           "\"b  g #808080 c red\",\n\"aaa.b \"\n"),
       {255, 0, 85},
       0},
      {"xpm2.xpm", "! XPM2\n3 1 2 3\nabc c black\n   c white\nabc   abc\n", {0, 255, 0}, 0},
  };
  FixtureDir dir;
  for (const LevelsCase& c : cases) {
    SCOPED_TRACE(c.fileName);
    std::vector<int> levels;
    ASSERT_NO_THROW(levels = FirstRowLevels(dir, dir.Write(c.fileName, c.bytes)));
    ASSERT_EQ(levels.size(), c.levels.size());
    for (std::size_t x = 0; x < levels.size(); ++x) {
      EXPECT_LE(std::abs(levels[x] - c.levels[x]), c.tolerance)
          << "pixel " << x << ": " << levels[x] << " for " << c.levels[x];
    }
  }
}

TEST(PictureVariants, DamagedOrUnknownVariantsAreRefused) {
  const std::vector<quint32> pixels = {0xFFFF, 0x0000};
  QByteArray rowsMissing = Bmp({40, 16, kBitFields, k565, 4}, pixels);
  rowsMissing.chop(2);
  const std::pair<const char*, QByteArray> cases[] = {
      {"mask-with-a-gap.bmp", Bmp({40, 16, kBitFields, {0xE800, 0x07E0, 0x001F}}, pixels)},
      {"masks-overlap.bmp", Bmp({40, 16, kBitFields, {0xF800, 0x0FE0, 0x001F}}, pixels)},
      {"mask-past-16-bits.bmp", Bmp({40, 16, kBitFields, {0x1F0000, 0x07E0, 0x001F}}, pixels)},
      {"no-colour-masks.bmp", Bmp({40, 16, kBitFields, {0, 0, 0}}, pixels)},
      {"alpha-overlaps.bmp",
       Bmp({124, 32, kBitFields, {0xFF0000, 0xFF00, 0xFF, 0xFF800000}}, pixels)},
      {"rows-missing.bmp", rowsMissing},
      {"masks-cut.bmp", Bmp({40, 16, kBitFields, k565}, pixels).left(14 + 40 + 6)},
      {"zero-width.bmp", Bmp({40, 16, kBitFields, k565}, {})},
      {"icon-mask-missing.ico",
       testing::IconFile(1, {{MaskedIconImage(24, {false, true}, 2).chopped(1), 2, 2, 24}})},
      {"entry-longer-than-file.icns",
       testing::IcnsFile({{"ic07", Encoded(testing::Filled(4, 4, qRgb(1, 2, 3)), "png")}}) +
           QByteArray("slct\x7F\0\0\0", 8)},
      {"only-unused-entries.icns", testing::IcnsFile({{"slct", NestedIcns(qRgb(0, 0, 0))}})},
      {"unknown-colour-name.xpm", Xpm("\"2 1 2 1\",\n\"a c red\",\n\"b c notacolour\",\n\"ab\"\n")},
      {"bad-hex-colour.xpm", Xpm("\"1 1 1 1\",\n\"a c #12345\",\n\"a\"\n")},
      {"pixel-without-colour.xpm", Xpm("\"2 1 1 1\",\n\"a c red\",\n\"ab\"\n")},
      {"row-too-short.xpm", Xpm("\"3 1 1 1\",\n\"a c red\",\n\"aa\"\n")},
      {"row-missing.xpm", Xpm("\"1 2 1 1\",\n\"a c red\",\n\"a\"\n")},
      {"no-visual-key.xpm", Xpm("\"1 1 1 1\",\n\"a s name\",\n\"a\"\n")},
      {"no-xpm-comment.xpm", "static char *x[] = {\n\"1 1 1 1\",\n\"a c red\",\n\"a\"\n};\n"},
      {"unclosed-string.xpm", Xpm("\"1 1 1 1\",\n\"a c red\",\n\"a")},
  };
  FixtureDir dir;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(LoadPicture(dir.Write(name, bytes)), PictureLoadError);
  }
}

// A larger 16-bit picture: every row and every pixel lands where it belongs.
TEST(PictureVariants, SixteenBitRowsKeepTheirOrder) {
  constexpr int kWidth = 37;
  constexpr int kHeight = 23;
  std::vector<quint32> pixels;
  QImage expected(kWidth, kHeight, QImage::Format_RGB32);
  QByteArray rows;
  for (int y = kHeight - 1; y >= 0; --y) {
    const qsizetype start = rows.size();
    for (int x = 0; x < kWidth; ++x) {
      const quint32 red = static_cast<quint32>(x % 32);
      const quint32 green = static_cast<quint32>((x + y) % 64);
      const quint32 blue = static_cast<quint32>(y % 32);
      Append16(rows, red << 11 | green << 5 | blue);
      expected.setPixel(
          x, y,
          qRgb(static_cast<int>((red * 255 + 15) / 31), static_cast<int>((green * 255 + 31) / 63),
               static_cast<int>((blue * 255 + 15) / 31)));
    }
    while ((rows.size() - start) % 4 != 0) rows.append('\0');
  }
  QByteArray bmp = Bmp({40, 16, kBitFields, k565, kHeight}, std::vector<quint32>(kWidth, 0));
  bmp.replace(bmp.size() - rows.size(), rows.size(), rows);
  FixtureDir dir;
  const QImage image = LoadPicture(dir.Write("gradient.bmp", bmp));
  EXPECT_EQ(image, expected);
}

}  // namespace
}  // namespace tonquil
