// What a newcomer meets first: the table found where it is installed, standard input told by its
// bytes, and a damaged JPEG said as damaged.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/picture/picture_fixtures.h"
#include "tests/support/level_codes.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

// The programs as `cmake --install` lays them out, in a prefix of the scratch's: the Linux
// build's prefix, or the Windows build's, which is the zip's layout.
fs::path InstalledProgram(const Scratch& scratch) {
  const bool windows = DefaultCliBuild() == CliBuild::kWindows;
  const fs::path build =
      windows ? WindowsProgram("tonquil-cli.exe").parent_path().parent_path() : TONQUIL_BUILD_DIR;
  const fs::path prefix = scratch.capture() / "prefix";
  const std::string command =
      "cmake --install '" + build.string() + "' --prefix '" + prefix.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
  return windows ? prefix / "tonquil-cli.exe" : prefix / "bin/tonquil-cli";
}

std::string TableOf(const char* code) { return std::string(code) + "\r\n"; }

// Without --table: ./grayscale.txt, then the user's own, then the one installed with the
// program; the first that exists is read, without a word about it.
TEST(CliFirstRun, TheTableIsFoundWhereItIs) {
  Scratch scratch;
  SavePicture(WorkedExamplePicture(), scratch / "p.png");
  CliSettings settings = SettingsFor(scratch);
  settings.program = InstalledProgram(scratch);
  const fs::path settingsFolder = scratch.capture() / "settings";
  fs::create_directories(settingsFolder / "tonquil");
  // Wine sets %APPDATA% to its prefix's own, shared by every test: there only the other two.
  const bool ownTable = settings.build == CliBuild::kLinux;
  settings.environment["XDG_CONFIG_HOME"] = settingsFolder.string();

  // Installed: the example table, whose darkest code is its first line.
  const CliResult installed = RunCli({"--width", "1", "--height", "1", "p.png"}, settings);
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_EQ(installed.err, "");
  EXPECT_EQ(installed.out.size(), 4u);

  const CliResult installedCheck = RunCli({"table", "check"}, settings);
  EXPECT_EQ(installedCheck.exitCode, 0);
  EXPECT_NE(installedCheck.out.find("grayscale.txt: 27 levels; a conversion accepts it"),
            std::string::npos)
      << installedCheck.out;

  if (ownTable) {
    WriteBytes(settingsFolder / "tonquil/grayscale.txt", TableOf("uu"));
    EXPECT_EQ(RunCli({"p.png"}, settings).out, "uuuuuu\r\nuuuuuu\r\n");
    EXPECT_EQ(RunCli({"table", "check"}, settings).out,
              (settingsFolder / "tonquil/grayscale.txt").string() +
                  ": 1 level; a conversion accepts it\n");
  }

  WriteBytes(scratch / "grayscale.txt", TableOf("hh"));
  EXPECT_EQ(RunCli({"p.png"}, settings).out, "hhhhhh\r\nhhhhhh\r\n");
  EXPECT_EQ(RunCli({"table", "check"}, settings).out,
            "grayscale.txt: 1 level; a conversion accepts it\n");
}

TEST(CliFirstRun, NoTableAnywhereSaysWhereItLookedAndHowToMakeOne) {
  Scratch scratch;
  SavePicture(WorkedExamplePicture(), scratch / "p.png");
  CliSettings settings = SettingsFor(scratch);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"p.png"}, std::vector<std::string>{"table", "check"}}) {
    const CliResult result = RunCli(arguments, settings);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(
        result.err.starts_with("tonquil-cli: no gray-level table: looked for grayscale.txt, "))
        << result.err;
    EXPECT_NE(result.err.find("tonquil-cli table make --font FONT --output grayscale.txt"),
              std::string::npos);
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);
    if (settings.build == CliBuild::kLinux) {
      EXPECT_NE(result.err.find(settings.captureDirectory.string() +
                                "/no-settings/tonquil/grayscale.txt"),
                std::string::npos);
    }
  }
}

// Standard input without --format: its first bytes tell the format, for each of the eight.
TEST(CliFirstRun, StandardInputIsToldByItsBytes) {
  using testing::IconFile;
  using testing::PngIconImage;
  const QImage picture = WorkedExamplePicture().convertToFormat(QImage::Format_ARGB32);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const auto encoded = [&](const char* format) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    picture.save(&out, format);
    return bytes;
  };
  const Case cases[] = {
      {"p.png", png},
      {"p.bmp", encoded("BMP")},
      {"p.ppm", encoded("PPM")},
      {"p.xpm", encoded("XPM")},
      {"p.jpg", encoded("JPG")},
      {"p.ico", IconFile(1, {PngIconImage(picture)})},
      {"p.cur", IconFile(2, {PngIconImage(picture)})},
      {"p.icns", testing::IcnsFile({{"ic07", png}})},
  };
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(scratch / c.name, c.bytes.toStdString());
    const CliResult named = RunCli({c.name}, scratch);
    ASSERT_EQ(named.exitCode, 0) << named.err;
    CliSettings settings = SettingsFor(scratch);
    settings.standardInput = scratch / c.name;
    const CliResult piped = RunCli({"-"}, settings);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, named.out);
  }
  // --format still decides, and bytes of no format are refused.
  CliSettings settings = SettingsFor(scratch);
  settings.standardInput = scratch / "p.png";
  EXPECT_EQ(RunCli({"--format", "bmp", "-"}, settings).err,
            "tonquil-cli: standard input: Unsupported image format\n");
  settings.standardInput = scratch / "grayscale.txt";
  const CliResult text = RunCli({"-"}, settings);
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_EQ(text.err, "tonquil-cli: standard input: Unsupported image format\n");
}

// A dark JPEG of one channel, of noise so that its data is spread over all its rows: the gray
// that libjpeg fills in for missing data stands out.
std::string DarkJpeg() {
  QImage picture(64, 640, QImage::Format_Grayscale8);
  unsigned seed = 7;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      picture.scanLine(y)[x] = static_cast<uchar>(10 + (seed >> 16) % 40);
    }
  }
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  picture.save(&out, "JPG", 90);
  return bytes.toStdString();
}

// A JPEG cut short converts as before, with one line that says what was filled in; --strict
// makes it fail and keeps the old output.
TEST(CliFirstRun, ADamagedJpegIsSaidAndStrictRefusesIt) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  const std::string whole = DarkJpeg();
  WriteBytes(scratch / "whole.jpg", whole);
  WriteBytes(scratch / "cut.jpg", whole.substr(0, whole.size() / 3));
  const CliResult sound = RunCli({"whole.jpg"}, scratch);
  EXPECT_EQ(sound.exitCode, 0);
  EXPECT_EQ(sound.err, "");

  const CliResult cut = RunCli({"cut.jpg"}, scratch);
  EXPECT_EQ(cut.exitCode, 0);
  const std::vector<int> levels = LevelsOfArt(cut.out);
  ASSERT_EQ(levels.size(), 64u * 640u);
  // Rows with any filled-in gray, counted from the bottom.
  int grayRows = 0;
  for (int row = 639; row >= 0; --row) {
    bool filled = false;
    for (int x = 0; x < 64; ++x) filled = filled || levels[row * 64 + x] == 128;
    if (!filled) break;
    ++grayRows;
  }
  ASSERT_GT(grayRows, 0);
  EXPECT_EQ(cut.err, "tonquil-cli: cut.jpg: damaged, premature end of data: the last " +
                         std::to_string(grayRows) + " of 640 rows are gray\n");

  // The same bytes through a file, and the old file kept under --strict.
  EXPECT_EQ(RunCli({"--output", "art.txt", "cut.jpg"}, scratch).err, cut.err);
  EXPECT_EQ(ReadBytes(scratch / "art.txt"), cut.out);
  WriteBytes(scratch / "art.txt", "old art\r\n");
  const CliResult strict = RunCli({"--strict", "--output", "art.txt", "cut.jpg"}, scratch);
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_EQ(strict.err, cut.err);
  EXPECT_EQ(ReadBytes(scratch / "art.txt"), "old art\r\n");
  EXPECT_EQ(RunCli({"--strict", "whole.jpg"}, scratch).exitCode, 0);

  // Corrupt data inside the picture: a stray marker in the middle of its data.
  std::string corrupt = whole;
  corrupt.insert(corrupt.size() / 2, "\xFF\xD4", 2);
  WriteBytes(scratch / "corrupt.jpg", corrupt);
  const CliResult stray = RunCli({"corrupt.jpg"}, scratch);
  EXPECT_EQ(stray.exitCode, 0);
  EXPECT_TRUE(stray.err.starts_with("tonquil-cli: corrupt.jpg: damaged, corrupt data from row "))
      << stray.err;
  EXPECT_EQ(RunCli({"--strict", "corrupt.jpg"}, scratch).exitCode, 1);
}

}  // namespace
}  // namespace tonquil::test
