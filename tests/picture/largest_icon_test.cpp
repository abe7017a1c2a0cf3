/*
 * Checks how the loader picks one image out of an ICO, CUR or ICNS file that holds several. Each
 * fixture is built in memory by the testing helpers, written to a temporary folder and loaded
 * through testing::LoadImage, which must return an RGB32 image. The first test expects the largest
 * image that actually decodes, with bit depth breaking ties at equal size. The second expects
 * PictureLoadError, within one second per file, when no image decodes.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "picture/load_picture.h"
#include "tests/picture/picture_fixtures.h"

namespace tonquil {
namespace {

using testing::BmpIconImage;
using testing::Filled;
using testing::IconFile;
using testing::IconImage;
using testing::PaletteBmpIconImage;
using testing::PngIconImage;

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kYellow = 0xFFFFFF00;

// Listed width and height keep only the low byte of the side, so Png(300, ...) is listed as 44 and
// Png(256, ...) as 0; the 300 x 300 case therefore expects the decoded size, not the listed byte,
// to decide.
IconImage Png(int side, QRgb colour) { return PngIconImage(Filled(side, side, colour)); }
IconImage Bmp(int side, QRgb colour) { return BmpIconImage(Filled(side, side, colour)); }

IconImage Damaged(IconImage image) {
  // Keeps the first half of the bytes, so the image can no longer decode, while its directory
  // entry still lists its full size.
  image.data.truncate(image.data.size() / 2);
  return image;
}

// A PNG image whose header claims far more pixels than the limit allows.
IconImage PngBomb() {
  // Replaces the 8-byte signature and the 25-byte IHDR chunk (13 data bytes plus length, type and
  // CRC) with a header for 100000 x 100000 RGBA at 8 bits, keeping the 16 x 16 image data behind
  // it; the failing test's one-second limit means the loader must refuse it from the header alone.
  IconImage bomb = Png(16, kYellow);
  bomb.data = testing::kPngSignature + testing::PngHeaderChunk(100000, 100000, 8, 6) +
              bomb.data.mid(8 + 25);
  return bomb;
}

// A JPEG 2000 image block: Qt has no decoder for it, so it never decodes.
QByteArray Jpeg2000Block() {
  return QByteArray("\x00\x00\x00\x0CjP  \r\n\x87\n", 12) + QByteArray(64, '\x5A');
}

// The two 32 x 32 ICNS forms: a 1-bit bitmap with its mask, and 24-bit run-length RGB.
QByteArray IcnsMonoAndRgb(QRgb rgb) {
  const QByteArray mono = QByteArray(128, '\xFF') + QByteArray(128, '\xFF');  // black, shown
  QByteArray runs;
  for (const int value : {qRed(rgb), qGreen(rgb), qBlue(rgb)}) {
    for (int i = 0; i < 7; ++i) runs += QByteArray("\xFF", 1) + static_cast<char>(value);
    runs += QByteArray("\xEF", 1) + static_cast<char>(value);  // 7 x 130 + 114 = 1024 pixels
  }
  // Both forms are 32 x 32, so only depth can make il32 the choice; l8mk adds one mask byte for
  // each of its 1024 pixels.
  return testing::IcnsFile({{"ICN#", mono}, {"il32", runs}, {"l8mk", QByteArray(1024, '\xFF')}});
}

// Expected result for one file: the extension picks the format, and the size and centre colour
// show which image was chosen.
struct Case {
  const char* fileName;
  QByteArray bytes;
  QSize size;
  QRgb colour;
};

TEST(LargestIcon, TakesTheLargestImageThatDecodesThenTheDeepest) {
  const Case cases[] = {
      {"largest-in-the-middle.ico",
       IconFile(1, {Bmp(16, kRed), Png(48, kGreen), Bmp(32, kBlue)}),
       {48, 48},
       kGreen},
      {"larger-than-256.ico",
       IconFile(1, {Png(256, kRed), Png(300, kGreen), Bmp(32, kBlue)}),
       {300, 300},
       kGreen},
      {"deeper-wins-at-equal-size.ico",
       IconFile(1, {PaletteBmpIconImage(32, 32, kRed), Bmp(32, kBlue)}),
       {32, 32},
       kBlue},
      {"wider-beats-deeper.ico",
       IconFile(1, {Bmp(16, kRed), PaletteBmpIconImage(24, 24, kGreen)}),
       {24, 24},
       kGreen},
      {"largest-damaged.ico",
       IconFile(1, {Bmp(16, kRed), Damaged(Png(64, kGreen)), Bmp(32, kBlue)}),
       {32, 32},
       kBlue},
      {"bomb-passed-over.ico", IconFile(1, {PngBomb(), Bmp(16, kBlue)}), {16, 16}, kBlue},
      {"cursor.cur", IconFile(2, {Bmp(16, kRed), Bmp(32, kBlue)}), {32, 32}, kBlue},
      {"largest.icns",
       testing::IcnsFile({{"icp4", testing::Encoded(Filled(16, 16, kRed), "png")},
                          {"ic08", testing::Encoded(Filled(256, 256, kGreen), "png")},
                          {"ic07", testing::Encoded(Filled(128, 128, kBlue), "png")}}),
       {256, 256},
       kGreen},
      {"deeper-wins.icns", IcnsMonoAndRgb(kBlue), {32, 32}, kBlue},
      {"jpeg2000-skipped.icns",
       testing::IcnsFile(
           {{"ic07", testing::Encoded(Filled(128, 128, kBlue), "png")}, {"ic10", Jpeg2000Block()}}),
       {128, 128},
       kBlue},
  };
  testing::FixtureDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    QImage image;
    ASSERT_NO_THROW(image = testing::LoadImage(dir.Write(c.fileName, c.bytes)));
    EXPECT_EQ(image.size(), c.size);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(c.size.width() / 2, c.size.height() / 2), c.colour);
  }
}

TEST(LargestIcon, FailsWhenNoImageDecodes) {
  // "directory-cut" keeps 20 of the 38 directory bytes (6 + 2 x 16), ending inside the first
  // entry; "offset-past-end" keeps just the 22-byte directory of one image, so its data offset of
  // 22 points at the end of the file.
  const std::pair<const char*, QByteArray> cases[] = {
      {"none.ico", IconFile(1, {})},
      {"all-damaged.ico", IconFile(1, {Damaged(Png(32, kRed)), Damaged(Bmp(16, kRed))})},
      {"only-a-bomb.ico", IconFile(1, {PngBomb()})},
      {"directory-cut.ico", IconFile(1, {Bmp(16, kRed), Bmp(32, kRed)}).left(20)},
      {"offset-past-end.ico", IconFile(1, {Bmp(16, kRed)}).left(22)},
      {"only-jpeg2000.icns", testing::IcnsFile({{"ic10", Jpeg2000Block()}})},
      {"no-blocks.icns", testing::IcnsFile({})},
  };
  testing::FixtureDir dir;
  QElapsedTimer timer;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // Restarted per case so each load gets its own one-second limit.
    timer.start();
    EXPECT_THROW(testing::LoadImage(dir.Write(name, bytes)), PictureLoadError);
    EXPECT_LT(timer.elapsed(), 1000);
  }
}

}  // namespace
}  // namespace tonquil
