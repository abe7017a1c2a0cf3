/*
 * Encodes one picture as BMP, PNG and PPM with Qt, turns each file into text art with a four-level
 * table and expects identical bytes from all three. TextArtOf loads, converts and reads back the
 * output. Each pixel becomes two characters and each row ends with CR LF.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <string>

#include "convert/convert_picture.h"
#include "picture/load_picture.h"
#include "tests/picture/picture_fixtures.h"

namespace tonquil {
namespace {

// MaxLevel is the index of the last of the four two-character codes filled in.
GrayLevels FourLevels() {
  GrayLevels levels;
  const char* codes[] = {"@@", "%%", "..", "  "};
  for (int i = 0; i < 4; ++i) {
    levels.GrayTable[static_cast<std::size_t>(i)].bytes = {codes[i][0], codes[i][1]};
    levels.GrayTable[static_cast<std::size_t>(i)].length = 2;
  }
  levels.MaxLevel = 3;
  return levels;
}

QByteArray TextArtOf(const QString& pictureName, const QString& outputName) {
  RgbPicture picture = LoadPicture(pictureName.toStdString());
  ConvertPicture(ViewOf(picture), FourLevels(), outputName.toStdString());
  QFile output(outputName);
  output.open(QIODevice::ReadOnly);
  return output.readAll();
}

// The lossless formats hold the same pixels, so they give the same text art byte for byte.
TEST(SameTextArt, BmpPngAndPpmOfOnePictureGiveIdenticalOutput) {
  const QRgb colours[] = {qRgb(0, 0, 0),      qRgb(255, 255, 255), qRgb(200, 10, 10),
                          qRgb(64, 128, 192), qRgb(90, 90, 90),    qRgb(10, 250, 30)};
  const QSize sizes[] = {{1, 1}, {3, 2}, {7, 5}};
  testing::FixtureDir dir;
  for (const QSize size : sizes) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        // (x * 5 + y * 3) % 6 gives neighbouring pixels different colours; for example (1,0) takes
        // colour 5 and (0,1) colour 3.
        picture.setPixel(x, y, colours[(x * 5 + y * 3) % 6]);
      }
    }
    const QString stem = QString("picture-%1x%2").arg(size.width()).arg(size.height());
    SCOPED_TRACE(stem.toStdString());
    QByteArray first;
    for (const char* format : {"bmp", "png", "ppm"}) {
      const QString name = stem + "." + format;
      dir.Write(name, testing::Encoded(picture, format));
      const QByteArray art = TextArtOf(dir.Path(name), dir.Path(name + ".txt"));
      EXPECT_EQ(art.count("\r\n"), size.height()) << format;
      // Each row is 2 characters per pixel plus CR LF, so 7 by 5 gives 5 * (14 + 2) = 80 bytes.
      EXPECT_EQ(art.size(), size.height() * (2 * size.width() + 2)) << format;
      if (first.isEmpty()) {
        first = art;
      } else {
        EXPECT_EQ(art, first) << format;
      }
    }
  }
}

}  // namespace
}  // namespace tonquil
