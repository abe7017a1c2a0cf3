// Every damaged file kept under tests/data, fed to the loader as the extension it was found with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "picture/load_picture.h"
#include "tests/picture/picture_fixtures.h"

namespace tonquil {
namespace {

// "fuzz-<harness>-<what>" files were found by the fuzzer of that format; others carry theirs.
QString ExtensionFor(const QString& fileName) {
  if (!fileName.startsWith("fuzz-")) return fileName.section('.', -1);
  QString harness = fileName.section('-', 1, 1);
  // The streamed decoders' harnesses are "strips-<format>".
  if (harness == "strips") harness = fileName.section('-', 2, 2);
  return harness == "pnm" ? QStringLiteral("ppm") : harness;
}

TEST(RegressionInputs, EachLoadsOrFailsCleanly) {
  const QDir data(QStringLiteral(TONQUIL_TEST_DATA_DIR));
  const QStringList names = data.entryList(QDir::Files, QDir::Name);
  ASSERT_FALSE(names.isEmpty()) << "no files in " << data.path().toStdString();
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  for (const QString& name : names) {
    if (name.startsWith("fuzz-table-")) continue;  // tables, replayed by the table tests
    SCOPED_TRACE(name.toStdString());
    const QString copy = scratch.filePath("input." + ExtensionFor(name));
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(data.filePath(name), copy));
    try {
      const QImage image = testing::LoadImage(copy);
      EXPECT_EQ(image.format(), QImage::Format_RGB32);
    } catch (const PictureLoadError&) {
    }
  }
}

// Leaves freed blocks of many sizes filled with `byte`, where the next allocations will find them.
void DirtyTheHeap(int byte) {
  std::vector<void*> blocks;
  for (std::size_t size = 16; size <= 8192; size += 16) {
    for (int copy = 0; copy < 4; ++copy) {
      void* block = std::malloc(size);
      std::memset(block, byte, size);
      blocks.push_back(block);
    }
  }
  for (void* block : blocks) std::free(block);
}

// A run-length BMP may skip pixels; what it shows must not depend on what memory held before.
// Bytes below 16 are colours of these files' palettes, so leftovers would show.
TEST(RegressionInputs, RunLengthBmpsGiveTheSamePictureEveryTime) {
  const QDir data(QStringLiteral(TONQUIL_TEST_DATA_DIR));
  const QStringList names = data.entryList({"bmp-rle*.bmp"}, QDir::Files, QDir::Name);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    DirtyTheHeap(0x00);
    const QImage first = testing::LoadImage(data.filePath(name));
    for (const int byte : {0x01, 0x07, 0x0E, 0xFF}) {
      DirtyTheHeap(byte);
      EXPECT_EQ(testing::LoadImage(data.filePath(name)), first) << "heap filled with " << byte;
    }
  }
}

}  // namespace
}  // namespace tonquil
