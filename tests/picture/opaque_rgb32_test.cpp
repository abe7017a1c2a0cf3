/*
 * Tests ToOpaqueRgb32, which turns a QImage of any format into RGB32 with alpha flattened over
 * white. The main test converts one 5 x 2 picture with many alpha levels into each format, reads
 * every pixel back through that format's own unpremultiplied reading and composites it over white
 * here to get the expected value. Further tests check that 32-bit input handed over by move keeps
 * its pixel memory, and that a null image stays null.
 */
#include "opaque_rgb32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace tonquil {
namespace {

int OverWhite(int channel, int alpha) {
  // Rounds to nearest: a black channel at alpha 64 gives (0 + 255 x 191 + 127) / 255 = 191.
  return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

QRgb ExpectedOverWhite(QRgb pixel) {
  const int a = qAlpha(pixel);
  return qRgb(OverWhite(qRed(pixel), a), OverWhite(qGreen(pixel), a), OverWhite(qBlue(pixel), a));
}

// Colours with every kind of alpha, for the formats that carry alpha.
QImage Source() {
  QImage image(5, 2, QImage::Format_ARGB32);
  const QRgb pixels[] = {qRgba(255, 0, 0, 255),    qRgba(0, 255, 0, 0),     qRgba(0, 0, 255, 128),
                         qRgba(40, 80, 120, 200),  qRgba(255, 255, 255, 1), qRgba(0, 0, 0, 255),
                         qRgba(17, 34, 51, 64),    qRgba(90, 0, 90, 255),   qRgba(0, 0, 0, 0),
                         qRgba(128, 128, 128, 128)};
  // Pixel i goes to column i % 5 and row i / 5, filling both rows of five.
  for (int i = 0; i < 10; ++i) image.setPixel(i % 5, i / 5, pixels[i]);
  return image;
}

TEST(ToOpaqueRgb32, EveryFormatBecomesOpaqueRgb32OverWhite) {
  const QImage source = Source();
  struct Case {
    QImage::Format format;
    int tolerance;  // rounding of the format's own samples
  };
  const Case cases[] = {
      {QImage::Format_ARGB32, 0},
      {QImage::Format_ARGB32_Premultiplied, 2},
      {QImage::Format_RGBA8888, 0},
      {QImage::Format_RGBA64, 1},
      {QImage::Format_RGBA64_Premultiplied, 2},
      {QImage::Format_Indexed8, 0},
      {QImage::Format_RGB32, 0},
      {QImage::Format_RGB888, 0},
      {QImage::Format_RGBX64, 0},
      {QImage::Format_Grayscale8, 0},
      {QImage::Format_Grayscale16, 0},
      {QImage::Format_Mono, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const QImage input = source.convertToFormat(c.format);
    ASSERT_FALSE(input.isNull());
    // The format's own reading of each pixel, unpremultiplied.
    const QImage straight = input.convertToFormat(QImage::Format_ARGB32);
    const QImage output = ToOpaqueRgb32(input);
    ASSERT_EQ(output.format(), QImage::Format_RGB32);
    ASSERT_EQ(output.size(), source.size());
    for (int y = 0; y < source.height(); ++y) {
      for (int x = 0; x < source.width(); ++x) {
        const QRgb pixel = reinterpret_cast<const QRgb*>(output.constScanLine(y))[x];
        const QRgb expected = ExpectedOverWhite(straight.pixel(x, y));
        EXPECT_EQ(qAlpha(pixel), 255);
        EXPECT_LE(std::abs(qRed(pixel) - qRed(expected)), c.tolerance) << x << "," << y;
        EXPECT_LE(std::abs(qGreen(pixel) - qGreen(expected)), c.tolerance) << x << "," << y;
        EXPECT_LE(std::abs(qBlue(pixel) - qBlue(expected)), c.tolerance) << x << "," << y;
      }
    }
  }
}

TEST(ToOpaqueRgb32, ThirtyTwoBitFormatsKeepTheirPixelMemory) {
  for (const QImage::Format format :
       {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
    SCOPED_TRACE(format);
    QImage image = Source().convertToFormat(format);
    const uchar* pixels = image.constBits();
    // Moving the only reference leaves the data unshared, so the same constBits pointer afterwards
    // shows the conversion reused the buffer.
    const QImage output = ToOpaqueRgb32(std::move(image));
    EXPECT_EQ(output.constBits(), pixels);
    EXPECT_EQ(output.format(), QImage::Format_RGB32);
  }
}

TEST(ToOpaqueRgb32, NullStaysNull) { EXPECT_TRUE(ToOpaqueRgb32(QImage()).isNull()); }

}  // namespace
}  // namespace tonquil
