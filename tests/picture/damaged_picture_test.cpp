/*
 * Loads every sample once intact, then again as each prefix, with each byte XORed by 0x01, 0x80 or
 * 0xFF, and with each byte zeroed. Every variant goes to its own file and loads through
 * testing::LoadImage. A successful load must give a non-null RGB32 image with every pixel opaque.
 * PictureLoadError counts as a refusal, any other std::exception as a failure, and each load must
 * finish in under a second while Qt's log messages are discarded.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <exception>
#include <functional>
#include <iostream>
#include <string>

#include "picture/load_picture.h"
#include "tests/picture/picture_fixtures.h"
#include "tests/picture/sample_pictures.h"

namespace tonquil {
namespace {

using testing::Sample;
using testing::Samples;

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
    // The intact sample must load; if it does not, ASSERT_NO_THROW ends the whole test.
    ASSERT_NO_THROW(testing::LoadImage(dir.Write(sample.fileName, sample.bytes)));
    std::vector<std::pair<std::string, QByteArray>> damaged;
    // Lengths run from 0 to size - 1: every proper prefix, the empty file included.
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
      // The timer starts after the write, so only the load is timed.
      timer.start();
      try {
        const QImage image = testing::LoadImage(path);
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
