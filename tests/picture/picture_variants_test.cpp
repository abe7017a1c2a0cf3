// Variants of BMP, icon and XPM files that ordinary tools write, read back as the gray levels
// of a 256-line table, so that every pixel's level shows exactly.
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert/convert_picture.h"
#include "picture/load_picture.h"
#include "tests/picture/picture_fixtures.h"
#include "tests/support/level_codes.h"

namespace tonquil {
namespace {

using testing::Bmp;
using testing::Encoded;
using testing::FixtureDir;
using testing::k101010;
using testing::k1555;
using testing::k4444;
using testing::k555;
using testing::k565;
using testing::k8888;
using testing::kAlphaBitFields;
using testing::kBitFields;
using testing::kRgb;
using testing::MaskedIcon;
using testing::MaskedIconImage;

// The levels of the picture's first row, as the text art holds them.
std::vector<int> FirstRowLevels(const FixtureDir& dir, const QString& picturePath) {
  // Loads with LoadPicture, converts through the shared 256-level table and reads the art file
  // back. The first row ends at the first carriage return, and a file that cannot be opened gives
  // no levels, which the size check in the test then reports.
  RgbPicture picture = LoadPicture(picturePath.toStdString());
  const QString output = dir.Path("art.txt");
  ConvertPicture(ViewOf(picture), test::LevelTable(), output.toStdString());
  QFile file(output);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const std::string art = file.readAll().toStdString();
  return test::LevelsOfArt(std::string_view(art).substr(0, art.find('\r')));
}

// A 32-bit icon image, opaque black, whose AND mask marks every pixel: its alpha decides.
testing::IconImage OpaqueIconWithFullMask() {
  // A 4 by 2 image has AND-mask rows of 4 bits padded to a 32-bit word, so the last 8 bytes are
  // the whole mask. Setting them to 0xFF marks every pixel, yet the expected levels stay black
  // because the alpha channel decides.
  testing::IconImage icon = testing::BmpIconImage(testing::Filled(4, 2, qRgb(0, 0, 0)));
  icon.data.replace(icon.data.size() - 8, 8, QByteArray(8, '\xFF'));
  return icon;
}

// Wraps the body in the XPM comment and the C array, which the reader requires, as the
// no-xpm-comment case shows.
QByteArray Xpm(const QByteArray& body) {
  return "/* XPM */\nstatic char *x[] = {\n" + body + "};\n";
}

// An ICNS entry holding another ICNS file, as the dark-mode and selected variants do.
QByteArray NestedIcns(QRgb colour) {
  // The entry's payload is itself a whole ICNS file holding one 256 by 256 PNG.
  return testing::IcnsFile({{"ic07", Encoded(testing::Filled(256, 256, colour), "png")}});
}

// Wider than one 32-bit mask word, the last pixel hidden.
std::vector<bool> LastOf33Hidden() {
  // 33 pixels need two 32-bit mask words per row, so the hidden last pixel sits in the second
  // word.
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
  // White, full red, black and half gray in 5-5-5, each with the top bit clear.
  const std::vector<quint32> fourColours555 = {0x7FFF, 0x7C00, 0x0000, 0x4210};
  // Each column has one colour: white, red, black and fully transparent, the last read as white.
  // This gives the levels 255, 85, 0, 255 of the ICNS case.
  const QImage stripes = [] {
    QImage image(4, 4, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 0), qRgba(0, 0, 0, 0)};
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) image.setPixel(x, y, colours[x]);
    }
    return image;
  }();
  const QByteArray stripesPng = Encoded(stripes, "png");
  // A table-of-contents payload naming an ic07 block of 16 bytes, its length in ICNS's big-endian
  // order.
  const QByteArray tocEntry = QByteArray("ic07") + QByteArray("\0\0\0\x10", 4);
  // Each level is the mean of the three channels, with a transparent pixel shown as white: full
  // red gives 255 / 3 = 85 and Light Sky Blue (135 + 206 + 250) / 3 = 197. A 5-bit channel at 16
  // of 31 scales to 16 * 255 / 31 ≈ 131.6, hence 132 within the tolerance of 1; the 8888
  // half-alpha black blends to 127. In the XPM cases #FFFFFFFFF has three digits per channel and
  // #800080008000 four; a c key wins over g, and m is used when it is the only key.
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
  // Each file is written under its own name and loaded. A throw or a row of the wrong length stops
  // the test at that case, while a level off by more than the tolerance is reported pixel by
  // pixel.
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
  // Four rows of two 2-byte pixels, then the last 2 bytes are cut away, so the final row is one
  // pixel short.
  QByteArray rowsMissing = Bmp({40, 16, kBitFields, k565, 4}, pixels);
  rowsMissing.chop(2);
  // Each case must throw PictureLoadError rather than give a picture. The cases cover gapped,
  // overlapping or out-of-range masks and masks cut short (14 file-header bytes, 40 info-header
  // bytes, then only 6 mask bytes). They also cover an icon whose AND mask lacks its final byte,
  // an ICNS block header whose length runs past the end, and XPM files with unknown or malformed
  // colours, short or missing rows, or no visual key.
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
    EXPECT_THROW(testing::LoadImage(dir.Write(name, bytes)), PictureLoadError);
  }
}

// A larger 16-bit picture: every row and every pixel lands where it belongs.
TEST(PictureVariants, SixteenBitRowsKeepTheirOrder) {
  // 37 pixels of 2 bytes make 74-byte rows, padded to 76, so both the row order and the padding
  // are exercised.
  constexpr int kWidth = 37;
  constexpr int kHeight = 23;
  std::vector<quint32> pixels;
  QImage expected(kWidth, kHeight, QImage::Format_RGB32);
  QByteArray rows;
  // Rows are written from the bottom up, the order of a BMP that is not top-down, so the first row
  // in the file is y = 22.
  for (int y = kHeight - 1; y >= 0; --y) {
    const qsizetype start = rows.size();
    for (int x = 0; x < kWidth; ++x) {
      const quint32 red = static_cast<quint32>(x % 32);
      const quint32 green = static_cast<quint32>((x + y) % 64);
      const quint32 blue = static_cast<quint32>(y % 32);
      testing::AppendLittle16(rows, red << 11 | green << 5 | blue);
      // Each channel scales to 8 bits with rounding: red 16 gives (16 * 255 + 15) / 31 = 132 and
      // green 32 gives (32 * 255 + 31) / 63 = 130.
      expected.setPixel(
          x, y,
          qRgb(static_cast<int>((red * 255 + 15) / 31), static_cast<int>((green * 255 + 31) / 63),
               static_cast<int>((blue * 255 + 15) / 31)));
    }
    while ((rows.size() - start) % 4 != 0) rows.append('\0');
  }
  // The file is first built with black pixels of the same size; then its tail, where the pixel
  // rows sit, is replaced by the real rows. This works because the rows end the file.
  QByteArray bmp = Bmp({40, 16, kBitFields, k565, kHeight}, std::vector<quint32>(kWidth, 0));
  bmp.replace(bmp.size() - rows.size(), rows.size(), rows);
  FixtureDir dir;
  const QImage image = testing::LoadImage(dir.Write("gradient.bmp", bmp));
  EXPECT_EQ(image, expected);
}

}  // namespace
}  // namespace tonquil
