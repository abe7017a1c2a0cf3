/*
 * Checks that LoadImage refuses pictures whose headers claim more than the picture limit, and does
 * so quickly without spending the memory they claim. Helpers forge a small valid file of each
 * format and then overwrite its size fields, so a reader passes the signature and meets only the
 * oversized claim. Crafted JPEG streams are also checked for time and peak memory. Icon containers
 * whose every image fails late are checked to cost about what one image costs.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QtEndian>

#include <time.h>

#include <string>

#include "picture/load_picture.h"
#include "tests/picture/picture_fixtures.h"
#include "tests/support/crafted_jpeg.h"

namespace tonquil {
namespace {

using testing::Encoded;
using testing::Filled;

// qCompress puts a 4-byte length before its zlib stream; dropping it leaves the zlib data that an
// IDAT chunk holds.
QByteArray Deflated(const QByteArray& bytes) { return qCompress(bytes, 1).mid(4); }

// Only 4096 zero bytes, deflated, follow the claimed size, so a reader that trusted the header
// would allocate far beyond what the file can fill.
QByteArray PngClaiming(quint32 width, quint32 height) {
  return testing::kPngSignature + testing::PngHeaderChunk(width, height, 8, 2) +
         testing::PngChunk("IDAT", Deflated(QByteArray(4096, '\0'))) +
         testing::PngChunk("IEND", {});
}

QByteArray BmpClaiming(qint32 width, qint32 height) {
  QByteArray bmp = Encoded(Filled(4, 4, qRgb(1, 2, 3), QImage::Format_RGB32), "bmp");
  // Offsets 18 and 22 are the width and height of the info header, which follows the 14-byte file
  // header; the pixel data stays that of the 4 x 4 picture.
  qToLittleEndian(width, bmp.data() + 18);
  qToLittleEndian(height, bmp.data() + 22);
  return bmp;
}

QByteArray BitMaskBmpClaiming(qint32 width, qint32 height) {
  QByteArray bmp = testing::Bmp({124, 16, testing::kBitFields, testing::k565, 2}, {0, 0});
  qToLittleEndian(width, bmp.data() + 18);
  qToLittleEndian(height, bmp.data() + 22);
  return bmp;
}

// A 24-bit icon image with its AND mask, whose header claims more.
QByteArray MaskedIcoClaiming(quint32 width, quint32 height) {
  testing::IconImage image = testing::MaskedIcon(24, {false, true});
  // Inside an icon, the BMP info header starts the entry with no file header, so width and height
  // sit at offsets 4 and 8. The height counts colour rows and mask rows together, hence 2 *
  // height.
  qToLittleEndian(width, image.data.data() + 4);
  qToLittleEndian(2 * height, image.data.data() + 8);
  // Listed sizes of 0 stand for 256, which leaves the oversized claim to the image's own header.
  image.listedWidth = 0;
  image.listedHeight = 0;
  return testing::IconFile(1, {image});
}

QByteArray JpegClaiming(quint16 width, quint16 height) {
  QByteArray jpeg = Encoded(Filled(8, 8, qRgb(1, 2, 3), QImage::Format_RGB32), "jpeg");
  // After the FF C0 marker come a 2-byte length and a 1-byte precision, so the big-endian height
  // lies at +5 and the width at +7.
  const qsizetype frame = jpeg.indexOf("\xFF\xC0");  // baseline frame header
  // An empty result makes the test's ASSERT_FALSE fail instead of loading an unchanged picture.
  if (frame < 0) return {};
  qToBigEndian(height, jpeg.data() + frame + 5);
  qToBigEndian(width, jpeg.data() + frame + 7);
  return jpeg;
}

QByteArray XpmClaiming(const char* size) {
  // The size string fills the width and height of the values line; one colour of one character and
  // a single row follow.
  return QByteArray("/* XPM */\nstatic const char *bomb[] = {\n\"") + size +
         " 1 1\",\n\"a c #FF0000\",\n\"aaaa\"\n};\n";
}

// An icon image stored as BMP whose directory bytes say 256 and whose own header says more.
QByteArray IcoWithBmpClaiming(int type, quint32 width, quint32 height) {
  testing::IconImage image = testing::BmpIconImage(Filled(4, 4, qRgb(1, 2, 3)));
  qToLittleEndian(width, image.data.data() + 4);
  qToLittleEndian(2 * height, image.data.data() + 8);
  image.listedWidth = 0;
  image.listedHeight = 0;
  return testing::IconFile(type, {image});
}

QByteArray IcoWithPngClaiming(quint32 width, quint32 height) {
  return testing::IconFile(1, {{PngClaiming(width, height), 0, 0, 32}});
}

QByteArray IcnsWithPngClaiming(quint32 width, quint32 height) {
  return testing::IcnsFile({{"ic10", PngClaiming(width, height)}});
}

// Each header claims more than 1 GiB of 32-bit pixels: 16384 x 16384 is exactly the limit, so
// 16384 x 16385 is one row over.
TEST(SizeBomb, HeadersAboveTheLimitFailFast) {
  // 16384 x 16385 and 16385 x 16384 are one row or one column over the limit. 0x7FFFFFFF is the
  // largest signed 32-bit value, and 65535 is the largest that a JPEG frame field holds. The PNM
  // cases carry 4096 bytes after the header, far fewer than they claim.
  const std::pair<const char*, QByteArray> cases[] = {
      {"bomb.png", PngClaiming(100000, 100000)},
      {"over.png", PngClaiming(16384, 16385)},
      {"huge.png", PngClaiming(0x7FFFFFFF, 0x7FFFFFFF)},
      {"bomb.bmp", BmpClaiming(100000, 100000)},
      {"over.bmp", BmpClaiming(16385, 16384)},
      {"top-down.bmp", BmpClaiming(16385, -16384)},
      {"bomb.ppm", QByteArray("P6 100000 100000 255\n") + QByteArray(4096, '\0')},
      {"over.pgm", QByteArray("P5 16385 16384 255\n") + QByteArray(4096, '\0')},
      {"over.pbm", QByteArray("P1 16385 16384\n") + QByteArray(4096, '0')},
      {"bomb.jpg", JpegClaiming(65535, 65535)},
      {"over.jpeg", JpegClaiming(16385, 16384)},
      {"bomb.xpm", XpmClaiming("100000 100000")},
      {"over.xpm", XpmClaiming("16385 16384")},
      {"xpm2-bomb.xpm", "! XPM2\n100000 100000 1 1\na c red\naaaa\n"},
      {"bit-mask-bomb.bmp", BitMaskBmpClaiming(100000, 100000)},
      {"bit-mask-over.bmp", BitMaskBmpClaiming(16385, 16384)},
      {"bit-mask-top-down.bmp", BitMaskBmpClaiming(16385, -16384)},
      {"masked-bomb.ico", MaskedIcoClaiming(100000, 100000)},
      {"masked-over.ico", MaskedIcoClaiming(16385, 16384)},
      {"bmp-bomb.ico", IcoWithBmpClaiming(1, 100000, 100000)},
      {"bmp-over.ico", IcoWithBmpClaiming(1, 16385, 16384)},
      {"png-bomb.ico", IcoWithPngClaiming(100000, 100000)},
      {"png-over.ico", IcoWithPngClaiming(16384, 16385)},
      {"bmp-bomb.cur", IcoWithBmpClaiming(2, 100000, 100000)},
      {"png-bomb.icns", IcnsWithPngClaiming(100000, 100000)},
      {"png-over.icns", IcnsWithPngClaiming(16384, 16385)},
  };
  testing::FixtureDir dir;
  QElapsedTimer timer;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // An empty byte string means a helper could not forge its file, such as a JPEG without a
    // baseline frame header.
    ASSERT_FALSE(bytes.isEmpty());
    timer.start();
    EXPECT_THROW(testing::LoadImage(dir.Write(name, bytes)), PictureLoadError);
    // The refusal must come from the header, so each case gets less than a second of wall time.
    EXPECT_LT(timer.elapsed(), 1000);
  }
}

QByteArray Bytes(const std::string& bytes) {
  // Passing the size keeps the zero bytes that a C-string conversion would cut off.
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

double ProcessorSeconds() {
  timespec now{};
  // Measures processor time of the whole process, all its threads together, so time spent waiting
  // on a loaded machine is not counted.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST(SizeBomb, JpegsAboveTheMemoryOrScanLimitsAreRefusedWithinTheirBounds) {
  testing::FixtureDir dir;
  QElapsedTimer timer;
  for (const test::JpegBomb& bomb : test::JpegBombs()) {
    SCOPED_TRACE(bomb.name);
    const QString file = dir.Write("bomb.jpg", Bytes(test::CraftedJpegBytes(bomb.jpeg)));
    double seconds = 0;
    const qint64 peak = testing::PeakMemoryOf([&] {
      timer.start();
      const double began = ProcessorSeconds();
      EXPECT_THROW(testing::LoadImage(file), PictureLoadError);
      seconds =
          bomb.atOnce ? static_cast<double>(timer.elapsed()) / 1000.0 : ProcessorSeconds() - began;
    });
    // Bombs refused at once must stay under a second and under 64 << 20 = 64 MiB at peak. The
    // others may work up to the limits, so they get 8 seconds of processor time and a peak bounded
    // by 512 MiB plus allocator overhead.
    if (bomb.atOnce) {
      EXPECT_LT(seconds, 1.0);
      EXPECT_LT(peak, 64 << 20);
    } else {
      EXPECT_LT(seconds, 8.0);  // about two on a quiet machine
      // The coefficients of the largest gray picture, with AddressSanitizer's allocator's share.
#ifdef __SANITIZE_ADDRESS__
      EXPECT_LT(peak, (512 + 96) << 20);
#else
      EXPECT_LT(peak, (512 + 64) << 20);
#endif
    }
  }
}

// The limits let every script a real encoder writes through: libjpeg's own, and the 100 scans
// that its tools take at most.
TEST(SizeBomb, JpegsWithinTheScanLimitLoad) {
  testing::FixtureDir dir;
  const std::pair<const char*, test::CraftedJpeg> cases[] = {
      {"libjpeg's YCbCr script", test::Progressive(64, 3, test::LibjpegYcbcrScript())},
      {"100 scans", test::ProgressiveWithScans(64, 64, 100)},
  };
  for (const auto& [name, jpeg] : cases) {
    SCOPED_TRACE(name);
    const QImage image =
        testing::LoadImage(dir.Write("fine.jpg", Bytes(test::CraftedJpegBytes(jpeg))));
    // Each crafted stream must load whole at 64 x 64, showing that the scan limits leave room for
    // it.
    EXPECT_EQ(image.size(), QSize(64, 64));
  }
}

// A 1-bit 16384 x 16384 PNG (the largest picture allowed) whose last row is missing: the decoder
// fills 1 GiB of pixels before it finds out.
QByteArray PngCutShortAtTheEnd() {
  constexpr int kSide = 16384;
  // A 1-bit row is a filter byte plus 16384 / 8 = 2048 data bytes, 2049 in all. Only 16383 rows
  // are written, 33,568,767 zero bytes, and at level 9 they deflate to a small IDAT.
  const QByteArray rows(static_cast<qsizetype>(kSide - 1) * (1 + kSide / 8), '\0');
  return testing::kPngSignature + testing::PngHeaderChunk(kSide, kSide, 1, 0) +
         testing::PngChunk("IDAT", qCompress(rows, 9).mid(4)) + testing::PngChunk("IEND", {});
}

QByteArray IconOfPngs(int type, const QByteArray& png, int count) {
  std::vector<testing::IconImage> images;
  // Every entry is the same PNG, so the cost of 16 entries differs from the cost of one only by
  // how many entries are tried.
  for (int i = 0; i < count; ++i) images.push_back({png, 0, 0, 32});
  return testing::IconFile(type, images);
}

QByteArray IcnsOfPngs(const QByteArray& png, int count) {
  const char* types[] = {"ic07", "ic08", "ic09", "ic10", "ic11", "ic12", "ic13", "ic14",
                         "icp4", "icp5", "icp6", "icsB", "sb24", "SB24", "ic04", "ic05"};
  std::vector<std::pair<QByteArray, QByteArray>> blocks;
  // count must not exceed the 16 type codes above; each copy of the PNG gets its own code.
  for (int i = 0; i < count; ++i) blocks.emplace_back(types[i], png);
  return testing::IcnsFile(blocks);
}

// The images an icon file tries share one picture's budget: a file of 16 images that each fail
// at their last row costs about what one does.
TEST(SizeBomb, IconFilesOfFailingImagesCostAboutOneImage) {
  const QByteArray png = PngCutShortAtTheEnd();
  const std::pair<const char*, std::function<QByteArray(int)>> formats[] = {
      {"x.ico", [&](int count) { return IconOfPngs(1, png, count); }},
      {"x.cur", [&](int count) { return IconOfPngs(2, png, count); }},
      {"x.icns", [&](int count) { return IcnsOfPngs(png, count); }},
  };
  testing::FixtureDir dir;
  QElapsedTimer timer;
  for (const auto& [name, file] : formats) {
    SCOPED_TRACE(name);
    const auto cost = [&](int count) {
      const QString path = dir.Write(name, file(count));
      timer.start();
      EXPECT_THROW(testing::LoadImage(path), PictureLoadError);
      return timer.elapsed();
    };
    const qint64 one = cost(1);
    const qint64 sixteen = cost(16);
    // A reader that spent a full decode on every entry would take about sixteen times as long as
    // one. The bound allows twice one plus 500 ms of slack.
    EXPECT_LT(sixteen, 2 * one + 500) << "one image " << one << " ms";
  }
}

}  // namespace
}  // namespace tonquil
