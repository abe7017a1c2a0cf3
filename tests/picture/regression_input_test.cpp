// Every damaged file kept under tests/data, fed to the loader as the extension it was found with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "load_picture.h"

namespace tonquil {
namespace {

// "fuzz-<harness>-<what>" files were found by the fuzzer of that format; others carry theirs.
QString ExtensionFor(const QString& fileName) {
  if (!fileName.startsWith("fuzz-")) return fileName.section('.', -1);
  const QString harness = fileName.section('-', 1, 1);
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
      const QImage image = LoadPicture(copy);
      EXPECT_EQ(image.format(), QImage::Format_RGB32);
    } catch (const PictureLoadError&) {
    }
  }
}

}  // namespace
}  // namespace tonquil
