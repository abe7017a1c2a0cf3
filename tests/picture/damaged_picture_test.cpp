#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <exception>
#include <functional>
#include <iostream>
#include <string>

#include "load_picture.h"
#include "picture_fixtures.h"

namespace tonquil {
namespace {

using testing::Encoded;

// A small picture with many colours and every kind of alpha.
QImage Varied(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, qRgba(x * 40, y * 50, (x + y) * 20, (x * y * 37) % 256));
    }
  }
  return image;
}

QImage VariedOpaque(int width, int height) {
  return Varied(width, height).convertToFormat(QImage::Format_RGB32);
}

QByteArray Ppm(const char* magic, int maxValue, bool plain) {
  const QImage image = VariedOpaque(5, 4);
  QByteArray bytes =
      QByteArray(magic) + "\n# made here\n5 4\n" + QByteArray::number(maxValue) + "\n";
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const QRgb pixel = image.pixel(x, y);
      for (int channel : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) {
        const int sample = channel * maxValue / 255;
        if (plain) {
          bytes += QByteArray::number(sample) + ' ';
        } else if (maxValue > 255) {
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
  QByteArray mask(256, '\0');
  for (int i = 0; i < 256; ++i) mask[i] = static_cast<char>(i);
  return testing::IcnsFile(
      {{"is32", runs}, {"s8mk", mask}, {"icp4", Encoded(Varied(16, 16), "png")}});
}

struct Sample {
  const char* fileName;
  QByteArray bytes;
};

std::vector<Sample> Samples() {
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
      {"picture.ico", testing::IconFile(1, {testing::BmpIconImage(Varied(8, 8)),
                                            testing::PngIconImage(Varied(12, 12)),
                                            testing::PaletteBmpIconImage(8, 8, qRgb(9, 99, 199))})},
      {"picture.cur", testing::IconFile(2, {testing::BmpIconImage(Varied(6, 5))})},
      {"picture.icns", Icns()},
      {"picture.jpg", Encoded(VariedOpaque(16, 16), "jpeg", 80)},
      {"565-v5.bmp", testing::Bmp({124, 16, testing::kBitFields, testing::k565, 3},
                                  {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410})},
      {"1555.bmp", testing::Bmp({124, 16, testing::kBitFields, testing::k1555, 2},
                                {0xFC00, 0x7C00, 0x83E0, 0x001F, 0x8000})},
      {"101010.bmp", testing::Bmp({40, 32, testing::kBitFields, testing::k101010, 2},
                                  {0x3FFFFFFF, 0x3FF00000, 0x000FFC00, 0x20080200})},
      {"masked24.ico",
       testing::IconFile(1, {testing::MaskedIcon(24, {false, true, false, true, true}, 3)})},
      {"unused-entries.icns",
       testing::IcnsFile({{"TOC ", QByteArray("ic07\0\0\0\x10", 8)},
                          {"slct", testing::IcnsFile({{"icp4", Encoded(Varied(4, 4), "png")}})},
                          {"ic07", Encoded(Varied(6, 5), "png")}})},
      {"named.xpm",
       "/* XPM */\nstatic char *n[] = {\n\"4 2 3 2\",\n\"r. c red\",\n\"s  c Light Sky Blue\",\n"
       "\"nn c None\",\n\"r.s nnr.\",\n\"nnnns r.\"\n};\n"},
      {"xpm2.xpm", "! XPM2\n3 2 2 1\na c #FFF\nb c gray50\naba\nbab\n"},
  };
}

void DiscardMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// Every truncation and single-byte change of each sample either loads as an opaque RGB32 picture
// or fails with PictureLoadError, each within a second.
TEST(DamagedPicture, TruncatedOrCorruptedFilesLoadOrFailCleanly) {
  const QtMessageHandler previous = qInstallMessageHandler(DiscardMessages);
  testing::FixtureDir dir;
  QElapsedTimer timer;
  int total = 0;
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.fileName);
    ASSERT_NO_THROW(LoadPicture(dir.Write(sample.fileName, sample.bytes)));
    std::vector<std::pair<std::string, QByteArray>> damaged;
    for (qsizetype length = 0; length < sample.bytes.size(); ++length) {
      damaged.emplace_back("cut to " + std::to_string(length), sample.bytes.left(length));
    }
    for (qsizetype at = 0; at < sample.bytes.size(); ++at) {
      for (const int change : {0x01, 0x80, 0xFF}) {
        QByteArray bytes = sample.bytes;
        bytes[at] = static_cast<char>(bytes[at] ^ change);
        damaged.emplace_back("byte " + std::to_string(at) + " ^ " + std::to_string(change), bytes);
      }
      QByteArray zeroed = sample.bytes;
      zeroed[at] = '\0';
      damaged.emplace_back("byte " + std::to_string(at) + " = 0", zeroed);
    }
    int loaded = 0;
    for (const auto& [what, bytes] : damaged) {
      // A new name each time: truncating a file in place makes some file systems flush it.
      const QString path = dir.Write(QString::number(total++) + "-" + sample.fileName, bytes);
      timer.start();
      try {
        const QImage image = LoadPicture(path);
        ++loaded;
        EXPECT_EQ(image.format(), QImage::Format_RGB32) << what;
        EXPECT_FALSE(image.isNull()) << what;
        EXPECT_TRUE(testing::EveryPixelOpaque(image)) << what;
      } catch (const PictureLoadError&) {
      } catch (const std::exception& error) {
        ADD_FAILURE() << what << ": " << error.what();
      }
      EXPECT_LT(timer.elapsed(), 1000) << what;
      QFile::remove(path);
    }
    std::cout << sample.fileName << ": " << damaged.size() << " damaged files, " << loaded
              << " loaded, " << damaged.size() - static_cast<std::size_t>(loaded) << " refused\n";
  }
  std::cout << "damaged files in all: " << total << "\n";
  qInstallMessageHandler(previous);
}

}  // namespace
}  // namespace tonquil
