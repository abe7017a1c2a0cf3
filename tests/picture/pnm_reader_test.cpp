/*
 * Exercises ReadPnm on bytes held in memory and LoadPicture on files, across every plain and raw
 * PNM kind. The Read helper wraps a QByteArray in a MemoryByteSource, converts the result with
 * ToImage and turns a PictureLoadError into a null image, so each test only checks for null or for
 * pixels. Valid cases compare every pixel row by row. Invalid, truncated and oversized inputs must
 * all come back null, the oversized ones within a time bound.
 */
#include "picture/pnm_reader.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <span>
#include <vector>

#include "picture/load_picture.h"
#include "tests/picture/picture_fixtures.h"

namespace tonquil {
namespace {

// The source views the array's bytes, which stay alive for the whole call because the caller holds
// them.
QImage Read(const QByteArray& bytes) {
  MemoryByteSource source(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    static_cast<std::size_t>(bytes.size())));
  try {
    return testing::ToImage(ReadPnm(source));
  } catch (const PictureLoadError&) {
    return {};  // refused
  }
}

// Takes an explicit size so that zero bytes inside the data survive, where a plain const char*
// conversion would stop at the first one.
QByteArray Bytes(const char* text, std::size_t size) {
  return QByteArray(text, static_cast<qsizetype>(size));
}
// sizeof counts the literal's terminating NUL, so subtracting one keeps exactly the written bytes.
#define BYTES(literal) Bytes(literal, sizeof(literal) - 1)

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
QRgb Gray(int level) { return qRgb(level, level, level); }

struct ValidCase {
  const char* name;
  QByteArray bytes;
  int width;
  int height;
  std::vector<QRgb> pixels;  // row by row
};

// In PBM a 1 is black and a 0 white; other samples scale from maxval to 255 with rounding, so
// 32768 of 65535 and 5 of 10 both give 127.5, read as 128, and 5 of 15 gives 85. Raw bitmap rows
// pad to whole bytes: width 10 takes 2 bytes, and 0xA0 0x40 read most significant bit first give
// the first row 1010000001.
TEST(ReadPnm, ReadsEveryValidVariant) {
  const ValidCase cases[] = {
      {"plain bitmap", "P1\n2 2\n0 1\n1 0\n", 2, 2, {kWhite, kBlack, kBlack, kWhite}},
      {"plain bitmap without separators",
       "P1\n3 2\n010110",
       3,
       2,
       {kWhite, kBlack, kWhite, kBlack, kBlack, kWhite}},
      {"plain bitmap, comments everywhere",
       "P1#after magic\n# own line\n2#w\n#x\n 1 # y\n1#z\n0",
       2,
       1,
       {kBlack, kWhite}},
      {"plain bitmap, CR line ends", "P1\r2 1\r# c\r10\r", 2, 1, {kBlack, kWhite}},
      {"plain bitmap, tabs and form feeds", "P1\t2\f1\v1\t1", 2, 1, {kBlack, kBlack}},
      {"plain graymap", "P2 3 1 255 0 128 255", 3, 1, {Gray(0), Gray(128), Gray(255)}},
      {"plain graymap, maxval 1", "P2 2 1 1 0 1", 2, 1, {Gray(0), Gray(255)}},
      {"plain graymap, maxval 65535", "P2 2 1 65535 32768 65535", 2, 1, {Gray(128), Gray(255)}},
      {"plain graymap, maxval 10", "P2 3 1 10 5 10 0", 3, 1, {Gray(128), Gray(255), Gray(0)}},
      {"plain graymap, leading zeros", "P2 1 1 00255 0000255", 1, 1, {Gray(255)}},
      {"plain pixmap",
       "P3\n2 1\n255\n255 0 0  0 0 255\n",
       2,
       1,
       {qRgb(255, 0, 0), qRgb(0, 0, 255)}},
      {"plain pixmap, maxval 1000", "P3 1 1 1000 1000 0 500", 1, 1, {qRgb(255, 0, 128)}},
      {"raw bitmap", BYTES("P4\n10 2\n\xA0\x40\x00\xC0"), 10, 2, {kBlack, kWhite, kBlack, kWhite,
                                                                  kWhite, kWhite, kWhite, kWhite,
                                                                  kWhite, kBlack, kWhite, kWhite,
                                                                  kWhite, kWhite, kWhite, kWhite,
                                                                  kWhite, kWhite, kBlack, kBlack}},
      {"raw graymap", BYTES("P5 3 1 255\n\x00\x80\xFF"), 3, 1, {Gray(0), Gray(128), Gray(255)}},
      {"raw graymap, maxval 15", BYTES("P5 2 1 15\n\x0F\x05"), 2, 1, {Gray(255), Gray(85)}},
      {"raw graymap, 16-bit big-endian",
       BYTES("P5 2 1 65535\n\xFF\xFF\x80\x00"),
       2,
       1,
       {Gray(255), Gray(128)}},
      {"raw graymap, 16-bit maxval 1000", BYTES("P5 1 1 1000\n\x01\xF4"), 1, 1, {Gray(128)}},
      {"raw graymap, comment before the raster", BYTES("P5 1 1 255#c\n\x20"), 1, 1, {Gray(32)}},
      {"raw graymap, raster starting with white space",
       BYTES("P5 2 1 255\n\x20\x0A"),
       2,
       1,
       {Gray(32), Gray(10)}},
      {"raw pixmap",
       BYTES("P6 2 1 255\n\xFF\x00\x00\x00\x00\xFF"),
       2,
       1,
       {qRgb(255, 0, 0), qRgb(0, 0, 255)}},
      {"raw pixmap, 16-bit",
       BYTES("P6 1 1 65535\n\xFF\xFF\x00\x00\x80\x00"),
       1,
       1,
       {qRgb(255, 0, 128)}},
      {"raw pixmap, trailing data",
       BYTES("P6 1 1 255\n\x01\x02\x03P6 1 1 255\n"),
       1,
       1,
       {qRgb(1, 2, 3)}},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = Read(c.bytes);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(c.width, c.height));
    for (int i = 0; i < c.width * c.height; ++i) {
      EXPECT_EQ(image.pixel(i % c.width, i / c.width), c.pixels[static_cast<std::size_t>(i)])
          << "pixel " << i;
    }
  }
}

// Rows wider than the read buffer arrive in pieces; every piece lands in its place.
TEST(ReadPnm, RowsWiderThanTheBufferReadWhole) {
  struct Case {
    const char* header;
    int width;
    int sampleBytes;
    int channels;
  };
  // 70001 one-byte samples, and 20011 pixels of three two-byte samples (120066 bytes), make rows
  // longer than one read buffer, two rows each.
  const Case cases[] = {{"P5 70001 2 255\n", 70001, 1, 1}, {"P6 20011 2 65535\n", 20011, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    QByteArray bytes = c.header;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < c.width; ++x) {
        for (int channel = 0; channel < c.channels; ++channel) {
          // The level steps by 7 per column and 3 per row, so neighbouring pieces differ and a
          // misplaced piece shows.
          const int level = (x * 7 + y * 3 + channel) % 256;
          if (c.sampleBytes == 2) bytes.append(static_cast<char>(level));  // level * 257
          bytes.append(static_cast<char>(level));
        }
      }
    }
    const QImage image = Read(bytes);
    ASSERT_EQ(image.size(), QSize(c.width, 2));
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const int level = (x * 7 + y * 3) % 256;
        // Channel c was written as (x * 7 + y * 3 + c) % 256, which equals the pixel's level plus
        // c, modulo 256.
        const QRgb expected =
            c.channels == 1 ? Gray(level) : qRgb(level, (level + 1) % 256, (level + 2) % 256);
        // FAIL returns at the first wrong pixel, so a broken row gives one message instead of tens
        // of thousands.
        if (image.pixel(x, y) != expected) {
          FAIL() << "pixel " << x << "," << y << ": " << std::hex << image.pixel(x, y);
        }
      }
    }
  }
}

TEST(ReadPnm, RefusesInvalidAndTruncatedData) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Each case must be refused: a lower-case magic, a maxval of 0 or above 65535, a sample above
  // maxval, a non-digit where a number belongs, and any raster shorter than its header promises.
  const Case cases[] = {
      {"empty", ""},
      {"magic only", "P"},
      {"unknown kind", "P7 1 1 255\n\x00"},
      {"lower-case magic", "p1 1 1 0"},
      {"no size", "P1\n"},
      {"no height", "P1 1"},
      {"zero width", "P1 0 1 "},
      {"zero height", "P2 1 0 255 "},
      {"negative width", "P1 -1 1 0"},
      {"width beyond any limit", "P1 99999999999999999999 1 0"},
      {"maxval 0", "P2 1 1 0 0"},
      {"maxval 65536", "P2 1 1 65536 0"},
      {"plain bitmap digit 2", "P1 2 1 02"},
      {"plain bitmap short", "P1 2 2 010"},
      {"plain graymap sample above maxval", "P2 1 1 100 101"},
      {"plain graymap letter in raster", "P2 2 1 255 1 x"},
      {"plain graymap short", "P2 2 1 255 1"},
      {"plain pixmap short", "P3 1 1 255 1 2"},
      {"raw bitmap short", BYTES("P4 9 2\n\x00\x00\x00")},
      {"raw graymap no delimiter", BYTES("P5 1 1 255")},
      {"raw graymap letter after maxval", BYTES("P5 1 1 255x\x00")},
      {"raw graymap short", BYTES("P5 2 1 255\n\x00")},
      {"raw graymap sample above maxval", BYTES("P5 1 1 100\n\x65")},
      {"raw 16-bit sample above maxval", BYTES("P5 1 1 1000\n\x03\xE9")},
      {"raw 16-bit short", BYTES("P5 1 1 65535\n\xFF")},
      {"raw pixmap short", BYTES("P6 2 1 255\n\x00\x00\x00\x00\x00")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Read(c.bytes).isNull());
  }
}

// Headers whose raster would pass the limit, or that promise more than the file holds, fail
// before the pixels are allocated; allocating and filling them would take far longer.
TEST(ReadPnm, HugeHeadersFailBeforeAllocating) {
  // 16385 by 16384 is one column more than the 16384 by 16384 cases, which instead carry only a
  // few raster bytes of the many they promise.
  const QByteArray cases[] = {
      "P6 100000 100000 255\n",        "P1 16385 16384 ",
      "P5 16384 16384 255\n\x00\x00",  "P4 16384 16384\n\x00",
      "P2 16384 16384 255 0 0 0 0 0 ", "P3 16384 16384 65535 1 ",
      "P6 16384 16384 65535\n\x00",
  };
  QElapsedTimer timer;
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(bytes.left(20).toStdString());
    timer.start();
    EXPECT_TRUE(Read(bytes).isNull());
    // 200 ms is far less than allocating and filling such a raster would take, so passing shows
    // the refusal comes first.
    EXPECT_LT(timer.elapsed(), 200);
  }
}

TEST(ReadPnm, LoadPictureReadsAnyVariantUnderAnyOfTheThreeExtensions) {
  testing::FixtureDir dir;
  // Each variant is one black pixel in its own encoding: a 1 in plain PBM, bit 0x80 in raw PBM and
  // zero samples in the gray and colour kinds.
  const QByteArray variants[] = {"P1 1 1 1",
                                 "P2 1 1 255 0",
                                 "P3 1 1 255 0 0 0",
                                 BYTES("P4 1 1\n\x80"),
                                 BYTES("P5 1 1 255\n\x00"),
                                 BYTES("P6 1 1 255\n\x00\x00\x00")};
  // Every variant must load under each of the three extensions, upper case included, whatever kind
  // the extension names.
  for (const char* extension : {"pbm", "pgm", "ppm", "PGM"}) {
    for (const QByteArray& bytes : variants) {
      SCOPED_TRACE(std::string(extension) + ": " + bytes.left(2).toStdString());
      QImage image;
      ASSERT_NO_THROW(image = testing::LoadImage(dir.Write(QString("black.") + extension, bytes)));
      EXPECT_EQ(image.pixel(0, 0), kBlack);
    }
  }
}

}  // namespace
}  // namespace tonquil
