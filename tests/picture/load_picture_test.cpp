/*
 * Tests LoadPicture end to end: a file is chosen by its extension, must hold data of that same
 * kind, and must come back as an opaque RGB32 picture. Most cases take a 16 x 16 reference picture
 * with distinct left and right halves, encode it with Qt or by hand, write it into a FixtureDir
 * and load it through testing::LoadImage, then sample one pixel well inside each half. Further
 * tests cover refusals and their single error message, compositing of transparency over white,
 * conversion of deep and palette formats, the PixelView over a loaded picture, and memory use on
 * large files.
 */
#include "picture/load_picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

#include "tests/picture/picture_fixtures.h"

namespace tonquil {
namespace {

using testing::Encoded;
using testing::FixtureDir;

constexpr QRgb kLeft = 0xFFC81E1E;   // left half of the reference picture
constexpr QRgb kRight = 0xFF1428DC;  // right half

// Split at x = 8, so the sampled pixels (3, 8) and (12, 8) sit at least four columns from the edge
// where JPEG blends the two colours.
QImage Reference() {
  QImage image(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, x < 8 ? kLeft : kRight);
  }
  return image;
}

// Binary graymap: one byte per pixel in row order after the text header; left and right are the
// sample values of the two halves.
QByteArray GrayPnm(int left, int right) {
  QByteArray bytes = "P5\n16 16\n255\n";
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) bytes.append(static_cast<char>(x < 8 ? left : right));
  }
  return bytes;
}

// Each 16-pixel row is two bytes, one bit per pixel with a set bit meaning black, so the left half
// is black and the right half white.
QByteArray BlackWhitePbm() {
  QByteArray bytes = "P4\n16 16\n";
  for (int y = 0; y < 16; ++y) bytes.append("\xFF\x00", 2);
  return bytes;
}

// Rows stored top row first, as a negative height says; the reference looks alike either way up.
QByteArray TopDownBmp() {
  QByteArray bmp = Encoded(Reference(), "bmp");
  // Offset 22 is the height field of the info header that follows the 14-byte file header; a
  // negative height makes the rows run top down.
  qToLittleEndian<qint32>(-16, bmp.data() + 22);
  return bmp;
}

QByteArray BmpWithDataOffset(quint32 offset) {
  QByteArray bmp = Encoded(Reference(), "bmp");
  // Offset 10 holds where the pixel rows start; the tests expect 0 to still load and a value past
  // the end to fail.
  qToLittleEndian(offset, bmp.data() + 10);
  return bmp;
}

// The old OS/2 header with 16-bit sizes, 24-bit pixels.
QByteArray CoreHeaderBmp() {
  QByteArray bmp("BM\0\0\0\0\0\0\0\0\x1A\0\0\0\x0C\0\0\0\x10\0\x10\0\x01\0\x18\0", 26);
  const QImage reference = Reference();
  // Rows run bottom up in blue, green, red order; each row is 16 x 3 = 48 bytes, already a
  // multiple of four, so no padding is appended.
  for (int y = 15; y >= 0; --y) {
    for (int x = 0; x < 16; ++x) {
      const QRgb pixel = reference.pixel(x, y);
      bmp.append(static_cast<char>(qBlue(pixel)));
      bmp.append(static_cast<char>(qGreen(pixel)));
      bmp.append(static_cast<char>(qRed(pixel)));
    }
  }
  // The file size field at offset 2 is patched once the rows are in: 26 header bytes plus 16 x 48
  // = 794.
  qToLittleEndian<quint32>(static_cast<quint32>(bmp.size()), bmp.data() + 2);
  return bmp;
}

QByteArray Cursor(const QImage& image) {
  auto entry = testing::BmpIconImage(image);
  entry.bitCount = 3;  // the hot spot's y
  return testing::IconFile(2, {entry});
}

// Compares red, green and blue only, each within tolerance; alpha is left to EveryPixelOpaque.
bool Near(QRgb actual, QRgb expected, int tolerance) {
  return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
         std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

struct FormatCase {
  const char* fileName;
  // Called inside the loop, so each case's bytes are built only when that case runs.
  std::function<QByteArray()> bytes;
  QRgb left;
  QRgb right;
  // Largest per-channel difference accepted: 12 for the lossy JPEG cases, 0 for lossless formats.
  int tolerance;
};

// Extensions vary in case ("Photo.Png", "picture.JFIF"), and a name may hold several dots, of
// which only the last part names the format.
TEST(LoadPicture, EveryFormatLoadsByItsExtensionInAnyCase) {
  const auto jpeg = [] { return Encoded(Reference(), "jpeg", 95); };
  const auto png = [] { return Encoded(Reference(), "png"); };
  const FormatCase cases[] = {
      {"picture.bmp", [] { return Encoded(Reference(), "bmp"); }, kLeft, kRight, 0},
      {"picture.xpm", [] { return Encoded(Reference(), "xpm"); }, kLeft, kRight, 0},
      {"picture.png", png, kLeft, kRight, 0},
      {"Photo.Png", png, kLeft, kRight, 0},
      {"picture.ppm", [] { return Encoded(Reference(), "ppm"); }, kLeft, kRight, 0},
      {"picture.pgm", [] { return GrayPnm(50, 200); }, qRgb(50, 50, 50), qRgb(200, 200, 200), 0},
      {"picture.pbm", BlackWhitePbm, qRgb(0, 0, 0), qRgb(255, 255, 255), 0},
      {"PICTURE.PPM", [] { return Encoded(Reference(), "ppm"); }, kLeft, kRight, 0},
      {"picture.ico", [] { return Encoded(Reference(), "ico"); }, kLeft, kRight, 0},
      {"picture.cur", [] { return Cursor(Reference()); }, kLeft, kRight, 0},
      {"picture.icns", [] { return Encoded(Reference(), "icns"); }, kLeft, kRight, 0},
      {"picture.jpg", jpeg, kLeft, kRight, 12},
      {"PHOTO.JPG", jpeg, kLeft, kRight, 12},
      {"picture.jpeg", jpeg, kLeft, kRight, 12},
      {"picture.jpe", jpeg, kLeft, kRight, 12},
      {"picture.JFIF", jpeg, kLeft, kRight, 12},
      {"with.dots.in.name.bmp", [] { return Encoded(Reference(), "bmp"); }, kLeft, kRight, 0},
      {"top-down.bmp", TopDownBmp, kLeft, kRight, 0},
      {"os2-header.bmp", CoreHeaderBmp, kLeft, kRight, 0},
      {"zero-data-offset.bmp", [] { return BmpWithDataOffset(0); }, kLeft, kRight, 0},
  };
  FixtureDir dir;
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.fileName);
    // Each case gets its own file in the shared folder, named as the case lists it.
    const QString path = dir.Write(c.fileName, c.bytes());
    QImage image;
    ASSERT_NO_THROW(image = testing::LoadImage(path));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_TRUE(testing::EveryPixelOpaque(image));
    EXPECT_TRUE(Near(image.pixel(3, 8), c.left, c.tolerance)) << std::hex << image.pixel(3, 8);
    EXPECT_TRUE(Near(image.pixel(12, 8), c.right, c.tolerance)) << std::hex << image.pixel(12, 8);
  }
}

// A one-pixel GIF, built by hand because Qt writes none.
QByteArray Gif() {
  return QByteArray(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
      "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
      35);
}

TEST(LoadPicture, FailsForEveryFileOutsideItsFormatTable) {
  const QByteArray png = Encoded(Reference(), "png");
  const QByteArray jpeg = Encoded(Reference(), "jpeg");
  const QByteArray icon = Encoded(Reference(), "ico");
  const QByteArray bmp = Encoded(Reference(), "bmp");
  // The fixtures are real pictures of their kind: only the loader's rules refuse them.
  ASSERT_FALSE(QImage::fromData(Gif(), "gif").isNull());
  const QByteArray tiff = Encoded(Reference(), "tiff");
  ASSERT_FALSE(QImage::fromData(tiff, "tiff").isNull());

  struct Case {
    const char* fileName;
    QByteArray bytes;
  };
  // The cases cover no or unknown extensions, contents of another kind than the extension names,
  // an ICO directory in a .cur file or the reverse, truncated or empty data, and a BMP whose data
  // offset points past its end; GIF and TIFF fail even though Qt reads them.
  const Case cases[] = {
      {"notes.txt", "just some text\n"},
      {"text.png", "just some text\n"},
      {"anim.gif", Gif()},
      {"scan.tiff", tiff},
      {"scan.tif", tiff},
      {"picture", png},
      {"my.pictures/picture", png},
      {"picture.", png},
      {"picture.png.txt", png},
      {"picture.webp", png},
      {"png", png},
      {"photo.jpg", png},
      {"photo.png", jpeg},
      {"photo.bmp", png},
      {"photo.ppm", png},
      {"photo.icns", icon},
      {"icon.cur", icon},
      {"cursor.ico", Cursor(Reference())},
      {"empty.bmp", {}},
      {"rows-missing.bmp", bmp.left(bmp.size() - 3)},
      {"rows-missing-top-down.bmp", TopDownBmp().left(100)},
      {"data-offset-past-end.bmp", BmpWithDataOffset(static_cast<quint32>(bmp.size() + 100))},
      {"rows-missing-os2.bmp", CoreHeaderBmp().left(CoreHeaderBmp().size() - 1)},
      {"empty.ppm", {}},
      {"empty.ico", {}},
  };
  FixtureDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    EXPECT_THROW(testing::LoadImage(dir.Write(c.fileName, c.bytes)), PictureLoadError);
  }
  // A folder carrying a picture's name, a path that does not exist and an empty path must fail the
  // same way as bad contents.
  QDir().mkpath(dir.Path("folder.png"));
  EXPECT_THROW(testing::LoadImage(dir.Path("folder.png")), PictureLoadError);
  EXPECT_THROW(testing::LoadImage(dir.Path("missing.png")), PictureLoadError);
  EXPECT_THROW(testing::LoadImage(QString()), PictureLoadError);
}

TEST(LoadPicture, FailureCarriesTheOneMessageAndLeavesTheHeldPictureAlone) {
  FixtureDir dir;
  QImage held = testing::LoadImage(dir.Write("first.png", Encoded(Reference(), "png")));
  const QImage before = held.copy();
  try {
    held = testing::LoadImage(dir.Write("second.jpg", Encoded(Reference(), "png")));
    FAIL() << "a PNG named .jpg loaded";
  } catch (const PictureLoadError& error) {
    EXPECT_STREQ(error.what(), "Unsupported image format");
  }
  // QImage equality compares pixels; the throw comes before the assignment, so held must still
  // match the first picture.
  EXPECT_EQ(held, before);
}

TEST(LoadPicture, TransparencyIsCompositedOverWhite) {
  QImage argb(4, 1, QImage::Format_ARGB32);
  argb.setPixel(0, 0, qRgba(200, 100, 0, 255));
  argb.setPixel(1, 0, qRgba(200, 100, 0, 0));
  argb.setPixel(2, 0, qRgba(200, 100, 0, 128));
  argb.setPixel(3, 0, qRgba(0, 0, 0, 64));
  // Straight alpha over white, rounded: over(200, 128) = (25600 + 32385 + 127) / 255 = 227,
  // over(100, 128) = 177, over(0, 128) = 127 and over(0, 64) = 191.
  const auto over = [](int c, int a) { return (c * a + 255 * (255 - a) + 127) / 255; };
  const QRgb expected[] = {qRgb(200, 100, 0), qRgb(255, 255, 255),
                           qRgb(over(200, 128), over(100, 128), over(0, 128)),
                           qRgb(over(0, 64), over(0, 64), over(0, 64))};
  QImage indexed(4, 1, QImage::Format_Indexed8);
  // The palette carries the same four colours with their alpha and each pixel takes one index, so
  // the palette PNG stores transparency per palette entry.
  indexed.setColorTable({argb.pixel(0, 0), argb.pixel(1, 0), argb.pixel(2, 0), argb.pixel(3, 0)});
  for (int x = 0; x < 4; ++x) indexed.setPixel(x, 0, static_cast<uint>(x));
  struct Case {
    const char* fileName;
    QByteArray bytes;
    int tolerance;
  };
  // A tolerance of 1 allows rounding through 16-bit samples or the 32-bit BMP icon; -1 is a flag
  // rather than a tolerance, handled in the loop.
  const Case cases[] = {
      {"alpha.png", Encoded(argb, "png"), 0},
      {"palette-alpha.png", Encoded(indexed, "png"), 0},
      {"alpha16.png", Encoded(argb.convertToFormat(QImage::Format_RGBA64), "png"), 1},
      {"alpha.ico", testing::IconFile(1, {testing::BmpIconImage(argb)}), 1},
      {"alpha-png.ico", testing::IconFile(1, {testing::PngIconImage(argb)}), 0},
      {"alpha.xpm", Encoded(argb.convertToFormat(QImage::Format_ARGB32), "xpm"), -1},
  };
  FixtureDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    QImage image;
    ASSERT_NO_THROW(image = testing::LoadImage(dir.Write(c.fileName, c.bytes)));
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(4, 1));
    EXPECT_TRUE(testing::EveryPixelOpaque(image));
    if (c.tolerance < 0) {  // XPM holds only fully shown or fully hidden pixels
      EXPECT_EQ(image.pixel(0, 0), expected[0]);
      EXPECT_EQ(image.pixel(1, 0), expected[1]);
      continue;
    }
    for (int x = 0; x < 4; ++x) {
      EXPECT_TRUE(Near(image.pixel(x, 0), expected[x], c.tolerance))
          << x << ": " << std::hex << image.pixel(x, 0) << " for " << expected[x];
    }
  }
}

TEST(LoadPicture, SixteenBitAndPaletteFilesBecomeRgb32) {
  QByteArray rows;
  // Each PNG row is a filter byte of 0 (none) then two pixels of three 16-bit samples, 1 + 12 = 13
  // bytes; 0x8000 scales to within 1 of 128.
  for (int y = 0; y < 2; ++y) {  // 16-bit RGB, big-endian samples
    rows.append('\0');
    rows.append(
        "\xFF\xFF\x00\x00\x80\x00"
        "\x00\x00\xFF\xFF\x00\x00",
        12);
  }
  QImage palette(2, 2, QImage::Format_Indexed8);
  palette.setColorTable({qRgb(10, 20, 30), qRgb(250, 240, 230)});
  // Every pixel takes index 1, so the top left must show the second palette colour.
  palette.fill(1);
  const QImage mono =
      testing::Filled(9, 2, qRgb(255, 255, 255)).convertToFormat(QImage::Format_Mono);
  const QImage gray =
      testing::Filled(2, 2, qRgb(77, 77, 77)).convertToFormat(QImage::Format_Grayscale8);
  struct Case {
    const char* fileName;
    QByteArray bytes;
    QRgb topLeft;
  };
  const Case cases[] = {
      {"deep.png", testing::PngFile(2, 2, 16, 2, rows), qRgb(255, 0, 128)},
      {"palette.bmp", Encoded(palette, "bmp"), qRgb(250, 240, 230)},
      {"palette.png", Encoded(palette, "png"), qRgb(250, 240, 230)},
      {"mono.bmp", Encoded(mono, "bmp"), qRgb(255, 255, 255)},
      {"gray.png", Encoded(gray, "png"), qRgb(77, 77, 77)},
      {"gray.jpg", Encoded(gray, "jpeg", 100), qRgb(77, 77, 77)},
  };
  FixtureDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    QImage image;
    ASSERT_NO_THROW(image = testing::LoadImage(dir.Write(c.fileName, c.bytes)));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_TRUE(testing::EveryPixelOpaque(image));
    EXPECT_TRUE(Near(image.pixel(0, 0), c.topLeft, 1)) << std::hex << image.pixel(0, 0);
  }
}

TEST(LoadPicture, ViewOfSharesTheRowsOfThePicture) {
  FixtureDir dir;
  RgbPicture picture =
      LoadPicture(dir.Write("picture.png", Encoded(Reference(), "png")).toStdString());
  const PixelView view = ViewOf(picture);
  EXPECT_EQ(view.width, 16);
  EXPECT_EQ(view.height, 16);
  // Stride counts pixels, not bytes: 16 for a 16-pixel row.
  EXPECT_EQ(view.stride, 16);
  // The view points at the picture's own buffer, so no pixels were copied.
  EXPECT_EQ(view.pixels, picture.pixels.get());
  // Row 1, column 9 lies in the right half, read straight through the view.
  EXPECT_EQ(view.pixels[view.stride + 9], kRight);
}

TEST(LoadPicture, LargePictureLoads) {
  constexpr int kSide = 8000;
  // A flat RGB picture: the first row sets its colour, every later row repeats the one above.
  QByteArray rows(kSide * (1 + 3 * kSide), '\0');
  // The first byte of each row is its PNG filter type: 1 (Sub) on row 0 adds the pixel to the
  // left, so the zeros after 10, 20, 30 copy that colour across, and 2 (Up) on later rows adds the
  // pixel above; each row is 1 + 3 x 8000 = 24001 bytes, about 192 MB in all.
  for (int y = 0; y < kSide; ++y) rows[y * (1 + 3 * kSide)] = y == 0 ? 1 : 2;
  rows[1] = 10;
  rows[2] = 20;
  rows[3] = 30;
  FixtureDir dir;
  const QString path = dir.Write("large.png", testing::PngFile(kSide, kSide, 8, 2, rows));
  // Frees the raw rows before loading so they are not held during the load.
  rows.clear();
  rows.squeeze();
  QImage image;
  ASSERT_NO_THROW(image = testing::LoadImage(path));
  EXPECT_EQ(image.size(), QSize(kSide, kSide));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_EQ(image.pixel(kSide - 1, kSide - 1), qRgb(10, 20, 30));
}

TEST(LoadPicture, LargeJpegLoadsWithoutAnExtraCopy) {
  constexpr int kWidth = 6000;
  constexpr int kHeight = 4000;
  FixtureDir dir;
  const QString path = dir.Write(
      "photo.jpg",
      Encoded(testing::Filled(kWidth, kHeight, qRgb(100, 150, 200), QImage::Format_RGB32), "jpeg"));
  // 6000 x 4000 x 4 = 96,000,000 bytes, the size of one RGB32 pixel buffer.
  qint64 pixelsBytes = qint64{kWidth} * kHeight * 4;
  RgbPicture picture;
  const qint64 peak = testing::PeakMemoryOf([&] { picture = LoadPicture(path.toStdString()); });
  ASSERT_EQ(picture.width, kWidth);
  ASSERT_EQ(picture.height, kHeight);
  // PeakMemoryOf returns a negative value when the peak cannot be reset; the dimensions are still
  // checked first.
  if (peak < 0) GTEST_SKIP() << "this kernel cannot reset the peak memory";
  std::cout << "peak " << peak << " bytes for " << pixelsBytes << " bytes of pixels\n";
  // An extra copy would be another 96 MB; AddressSanitizer's allocator adds its own share.
#ifdef __SANITIZE_ADDRESS__
  EXPECT_LT(peak, pixelsBytes + (48 << 20));
#else
  // The load may use one pixel buffer plus 16 MiB (16,777,216 bytes) for the decoder, too little
  // for a second 96,000,000-byte copy.
  EXPECT_LT(peak, pixelsBytes + (16 << 20));
#endif
}

}  // namespace
}  // namespace tonquil
