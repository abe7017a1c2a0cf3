// The command line decodes JPEG and PNG in strips; these tests hold its text art to what the
// whole-picture loading gives for the same file, byte for byte, damaged files included.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/strip_converter.h"
#include "convert/area_scaler.h"
#include "convert/gray_table.h"
#include "convert/text_writer.h"
#include "picture/load_picture.h"
#include "tests/cli/cli_harness.h"
#include "tests/cli/photo_files.h"
#include "tests/support/level_codes.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

// 64 levels, so neighbouring grays mostly get different codes.
std::string FineTable() {
  std::string table;
  for (int i = 0; i < 64; ++i) {
    table += static_cast<char>('0' + i);
    table += static_cast<char>('0' + (i * 7) % 64);
    table += "\r\n";
  }
  return table;
}

struct Scale {
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
};

// What the whole-picture path gives: the loader's decoding of the whole file, then the same
// conversion. None when that loading refuses the file.
std::optional<std::string> WholePictureArt(const Scratch& scratch, const std::string& picture,
                                           Scale scale = {}) {
  RgbPicture image;
  try {
    image = LoadPicture((scratch / picture).string());
  } catch (const PictureLoadError&) {
    return std::nullopt;
  }
  const GrayLevels levels = LoadGrayTable((scratch / "grayscale.txt").string());
  const PictureSize size{image.width, image.height};
  const std::string outputName = (scratch.capture() / "expected.txt").string();
  TextWriter output(outputName);
  StripConverter(levels, size, ScaledSize(size, scale.width, scale.height), output)
      .Convert(ViewOf(image));
  output.Close();
  return ReadBytes(outputName);
}

std::vector<std::string> ScaleArguments(Scale scale) {
  std::vector<std::string> arguments;
  if (scale.width) arguments.insert(arguments.end(), {"--width", std::to_string(*scale.width)});
  if (scale.height) arguments.insert(arguments.end(), {"--height", std::to_string(*scale.height)});
  return arguments;
}

// The CLI on `picture` three ways (a file to standard output, standard input to a file, and
// scaled), each against the whole-picture path.
void ExpectSameArtAsWholePicture(const Scratch& scratch, const std::string& picture, int width,
                                 int height) {
  const std::optional<std::string> expected = WholePictureArt(scratch, picture);
  ASSERT_TRUE(expected) << "the whole-picture path refuses the test picture";

  CliResult result = RunCli({picture}, scratch);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out == *expected) << "file to standard output differs";

  CliSettings fromInput = SettingsFor(scratch);
  fromInput.standardInput = scratch / picture;
  const std::string extension = fs::path(picture).extension().string().substr(1);
  result = RunCli({"--format", extension, "--output", "art.txt", "-"}, fromInput);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(ReadBytes(scratch / "art.txt") == *expected) << "standard input to a file differs";

  // Shrinks one side and enlarges the other, so both ways of scaling meet strip boundaries.
  const Scale scale{std::max(1, width / 3), height * 2 + 1};
  const std::optional<std::string> scaled = WholePictureArt(scratch, picture, scale);
  ASSERT_TRUE(scaled);
  std::vector<std::string> arguments = ScaleArguments(scale);
  arguments.push_back(picture);
  result = RunCli(arguments, scratch);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out == *scaled) << "scaled output differs";
}

struct JpegCase {
  const char* name;
  int width;
  int height;
  JpegSettings settings;
};

TEST(CliStreamedDecoding, JpegVariantsGiveTheWholePicturesBytes) {
  using enum JpegColours;
  const JpegCase cases[] = {
      {"baseline 4:2:0", 37, 23, {}},
      {"4:2:2", 37, 23, {.lumaH = 2, .lumaV = 1}},
      {"4:4:4", 37, 23, {.lumaH = 1, .lumaV = 1}},
      {"4:4:0", 21, 33, {.lumaH = 1, .lumaV = 2}},
      {"progressive", 37, 23, {.progressive = true}},
      {"progressive 4:4:4", 30, 17, {.lumaH = 1, .lumaV = 1, .progressive = true}},
      {"restart markers", 61, 47, {.restartRows = 1}},
      {"progressive with restarts", 61, 47, {.progressive = true, .restartRows = 2}},
      {"grayscale", 37, 23, {.colours = kGray, .lumaH = 1, .lumaV = 1}},
      {"grayscale progressive",
       37,
       23,
       {.colours = kGray, .lumaH = 1, .lumaV = 1, .progressive = true}},
      {"RGB without colour transform", 37, 23, {.colours = kRgb, .lumaH = 1, .lumaV = 1}},
      {"Adobe inverted CMYK", 37, 23, {.colours = kCmykAdobe, .lumaH = 1, .lumaV = 1}},
      {"CMYK without Adobe marker", 37, 23, {.colours = kCmykPlain, .lumaH = 1, .lumaV = 1}},
      {"YCCK", 37, 23, {.colours = kYcck}},
      {"EXIF orientation 6 (not applied)", 37, 23, {.exifOrientation = 6}},
      {"one pixel", 1, 1, {}},
      {"one pixel gray", 1, 1, {.colours = kGray, .lumaH = 1, .lumaV = 1}},
      {"one row", 77, 1, {}},
      {"one column", 1, 77, {}},
      // Narrow pictures take strips of 64 rows, YCbCr ones bands of 16 developed apart: just
      // under, at, and over one and two strips.
      {"63 rows", 9, 63, {}},
      {"64 rows", 9, 64, {}},
      {"65 rows", 9, 65, {}},
      {"129 rows", 9, 129, {.lumaH = 2, .lumaV = 1}},
      // 1100 pixels wide: bands of 16 rows, each developed after the next one's first chroma
      // row is in.
      {"strips ending mid-MCU", 1100, 120, {}},
      {"strips ending mid-MCU, progressive", 1100, 120, {.progressive = true}},
      {"low quality", 50, 40, {.quality = 5}},
  };
  std::uint32_t seed = 1;
  for (const JpegCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    WriteBytes(scratch / "grayscale.txt", FineTable());
    WriteBytes(scratch / "photo.jpg", JpegBytes(PhotoLike(c.width, c.height, seed++), c.settings));
    ExpectSameArtAsWholePicture(scratch, "photo.jpg", c.width, c.height);
  }
}

struct PngCase {
  const char* name;
  int width;
  int height;
  PngSettings settings;
};

TEST(CliStreamedDecoding, PngVariantsGiveTheWholePicturesBytes) {
  using enum PngColours;
  const PngCase cases[] = {
      {"gray 1-bit", 37, 23, {.colours = kGray, .bitDepth = 1}},
      {"gray 2-bit", 37, 23, {.colours = kGray, .bitDepth = 2}},
      {"gray 4-bit", 37, 23, {.colours = kGray, .bitDepth = 4}},
      {"gray 8-bit", 37, 23, {.colours = kGray}},
      {"gray 16-bit", 37, 23, {.colours = kGray, .bitDepth = 16}},
      {"gray with tRNS", 37, 23, {.colours = kGray, .transparency = true}},
      {"gray 16-bit with tRNS", 37, 23, {.colours = kGray, .bitDepth = 16, .transparency = true}},
      {"gray and alpha", 37, 23, {.colours = kGrayAlpha}},
      {"gray and alpha 16-bit", 37, 23, {.colours = kGrayAlpha, .bitDepth = 16}},
      {"palette", 37, 23, {.colours = kPalette}},
      {"palette 4-bit", 37, 23, {.colours = kPalette, .bitDepth = 4}},
      {"palette 1-bit", 37, 23, {.colours = kPalette, .bitDepth = 1}},
      {"palette with tRNS", 37, 23, {.colours = kPalette, .transparency = true}},
      {"palette 2-bit with tRNS",
       37,
       23,
       {.colours = kPalette, .bitDepth = 2, .transparency = true}},
      {"RGB", 37, 23, {}},
      {"RGB 16-bit", 37, 23, {.bitDepth = 16}},
      {"RGB with tRNS", 37, 23, {.transparency = true}},
      {"RGBA", 37, 23, {.colours = kRgbAlpha}},
      {"RGBA 16-bit", 37, 23, {.colours = kRgbAlpha, .bitDepth = 16}},
      {"gAMA", 37, 23, {.gamma = true}},
      {"iCCP", 37, 23, {.iccProfile = true}},
      {"gAMA and iCCP, RGBA", 37, 23, {.colours = kRgbAlpha, .gamma = true, .iccProfile = true}},
      {"interlaced (whole-picture path)", 37, 23, {.interlaced = true}},
      {"one pixel", 1, 1, {}},
      {"one pixel RGBA", 1, 1, {.colours = kRgbAlpha}},
      {"one row", 77, 1, {.colours = kRgbAlpha}},
      {"one column", 1, 77, {}},
      {"63 rows", 9, 63, {}},
      {"64 rows", 9, 64, {.colours = kRgbAlpha}},
      {"65 rows", 9, 65, {.colours = kPalette}},
      {"129 rows", 9, 129, {}},
      {"strips of 44 rows", 1100, 120, {.colours = kRgbAlpha}},
  };
  std::uint32_t seed = 100;
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    WriteBytes(scratch / "grayscale.txt", FineTable());
    const bool alpha = c.settings.colours == kRgbAlpha || c.settings.colours == kGrayAlpha;
    WriteBytes(scratch / "photo.png",
               PngBytes(PhotoLike(c.width, c.height, seed++, alpha), c.settings));
    ExpectSameArtAsWholePicture(scratch, "photo.png", c.width, c.height);
  }
}

// 16 bits a sample with a tRNS colour key of full white, beside gAMA and bKGD: the key matches
// the full 16-bit samples, so every third pixel (x + y divisible by 3) is transparent and shows
// white, and the strips read the file as the whole picture does.
TEST(CliStreamedDecoding, SixteenBitColourKeyMatchesTheFullSamples) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", LevelTableText());
  WriteBytes(scratch / "key.png",
             ReadBytes(std::string(TONQUIL_TEST_DATA_DIR) + "/fuzz-strips-png-16-bit-colour-key"));
  ExpectSameArtAsWholePicture(scratch, "key.png", 32, 32);
  const CliResult result = RunCli({"key.png"}, scratch);
  ASSERT_EQ(result.exitCode, 0);
  const std::vector<int> firstRow = LevelsOfArt(std::string_view(result.out).substr(0, 64));
  ASSERT_EQ(firstRow.size(), 32u);
  for (int x = 0; x < 32; ++x) {
    SCOPED_TRACE(x);
    // Not keyed: red x * 2000, green 0, blue 65535 or 65280 (both narrow to 255, or 254).
    const int blue = x % 2 == 1 ? 255 : 254;
    const int opaque = ((x * 2000 + 128) / 257 + blue) / 3;
    EXPECT_EQ(firstRow[static_cast<std::size_t>(x)], x % 3 == 0 ? 255 : opaque);
  }
}

// Cut short and with one byte changed, at offsets all through the file: where the whole-picture
// path gives text art the CLI gives the same, and where it refuses the file the CLI fails with
// its one line and leaves the old output as it was.
TEST(CliStreamedDecoding, DamagedFilesGiveWhatTheWholePicturePathGives) {
  struct Original {
    const char* name;
    std::string bytes;
  };
  const Rgba photo = PhotoLike(40, 30, 7);
  const Rgba clear = PhotoLike(40, 30, 8, true);
  const Original originals[] = {
      {"photo.jpg", JpegBytes(photo, {})},
      {"photo.jpg", JpegBytes(photo, {.progressive = true})},
      {"photo.jpg", JpegBytes(photo, {.restartRows = 1})},
      {"photo.png", PngBytes(photo, {})},
      {"photo.png", PngBytes(clear, {.colours = PngColours::kRgbAlpha})},
      {"photo.png", PngBytes(photo, {.colours = PngColours::kPalette, .transparency = true})},
      {"photo.png", PngBytes(photo, {.interlaced = true})},
  };
  constexpr char kOldArt[] = "old text art\r\n";
  int refused = 0;
  int decoded = 0;
  for (const Original& original : originals) {
    const std::size_t size = original.bytes.size();
    std::vector<std::string> damaged;
    // Every offset of the last 16 bytes, where the end chunks and markers lie, and 24 before.
    for (std::size_t cut = 1; cut <= 16 && cut < size; ++cut) {
      damaged.push_back(original.bytes.substr(0, size - cut));
    }
    for (int i = 1; i <= 24; ++i) {
      const std::size_t at = size * i / 25;
      damaged.push_back(original.bytes.substr(0, at));
      std::string flipped = original.bytes;
      flipped[at] = static_cast<char>(flipped[at] ^ (1 << (i % 8)));
      damaged.push_back(flipped);
    }
    for (std::size_t i = 0; i < damaged.size(); ++i) {
      SCOPED_TRACE(std::string(original.name) + " damaged file " + std::to_string(i));
      Scratch scratch;
      WriteBytes(scratch / "grayscale.txt", FineTable());
      WriteBytes(scratch / original.name, damaged[i]);
      WriteBytes(scratch / "art.txt", kOldArt);
      const std::optional<std::string> expected = WholePictureArt(scratch, original.name);
      const CliResult result = RunCli({"--output", "art.txt", original.name}, scratch);
      if (expected) {
        ++decoded;
        EXPECT_EQ(result.exitCode, 0);
        // A JPEG that libjpeg had to fill in says so in one line of the CLI's own.
        if (!result.err.empty()) {
          EXPECT_TRUE(original.name == std::string("photo.jpg") &&
                      result.err.starts_with("tonquil-cli: photo.jpg: damaged, "))
              << result.err;
          EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);
        }
        EXPECT_TRUE(ReadBytes(scratch / "art.txt") == *expected);
      } else {
        ++refused;
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  "tonquil-cli: " + std::string(original.name) + ": Unsupported image format\n");
        EXPECT_EQ(ReadBytes(scratch / "art.txt"), kOldArt);
      }
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(scratch.Snapshot().size(), 3u) << "a temporary file was left";
    }
  }
  // The sweep must reach both outcomes, or it proves nothing about one of them.
  EXPECT_GT(refused, 0);
  EXPECT_GT(decoded, 0);
}

// A PNG found cut short after a megabyte of text art: exit 1 with the one line; on standard output
// the blocks written by then stay, a beginning of the full text art, while a file stays as it was.
TEST(CliStreamedDecoding, FailurePartWayKeepsWhatStandardOutputGot) {
  Scratch scratch;
  WriteBytes(scratch / "grayscale.txt", FineTable());
  const std::string bytes = PngBytes(PhotoLike(1000, 600, 31), {});
  WriteBytes(scratch / "photo.png", bytes);
  const std::optional<std::string> whole = WholePictureArt(scratch, "photo.png");
  ASSERT_TRUE(whole);
  WriteBytes(scratch / "photo.png", bytes.substr(0, bytes.size() * 9 / 10));
  ASSERT_FALSE(WholePictureArt(scratch, "photo.png"));

  CliResult result = RunCli({"photo.png"}, scratch);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "tonquil-cli: photo.png: Unsupported image format\n");
  EXPECT_GE(result.out.size(), whole->size() / 2);
  EXPECT_LT(result.out.size(), whole->size());
  EXPECT_TRUE(whole->starts_with(result.out));

  WriteBytes(scratch / "art.txt", "old\r\n");
  result = RunCli({"--output", "art.txt", "photo.png"}, scratch);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(ReadBytes(scratch / "art.txt"), "old\r\n");
  EXPECT_EQ(scratch.Snapshot().size(), 3u) << "a temporary file was left";
}

// Standard input from a pipe arrives in pieces and cannot be read again: the strips, and the
// whole-picture path that takes over an interlaced PNG after its header, still get every byte.
TEST(CliStreamedDecoding, StandardInputFromAPipe) {
  const Rgba photo = PhotoLike(300, 200, 21);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"photo.jpg", JpegBytes(photo, {.progressive = true})},
      {"photo.png", PngBytes(photo, {})},
      {"photo.png", PngBytes(photo, {.interlaced = true})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    WriteBytes(scratch / "grayscale.txt", FineTable());
    WriteBytes(scratch / c.name, c.bytes);
    const std::optional<std::string> expected = WholePictureArt(scratch, c.name);
    ASSERT_TRUE(expected);
    const fs::path pipe = scratch.capture() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    CliSettings settings = SettingsFor(scratch);
    settings.standardInput = pipe;
    const std::string extension = fs::path(c.name).extension().string().substr(1);
    const pid_t child = StartCli({"--format", extension, "-"}, settings);
    const int writer = open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    // Small pieces, so reads end at many places.
    for (std::size_t at = 0; at < c.bytes.size(); at += 1000) {
      const std::size_t count = std::min<std::size_t>(1000, c.bytes.size() - at);
      ASSERT_EQ(write(writer, c.bytes.data() + at, count), static_cast<ssize_t>(count));
    }
    close(writer);
    const CliResult result = WaitForCli(child, settings);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out == *expected);
  }
}

// libpng prints "libpng error: IDAT: CRC error" itself unless told not to, and libjpeg its
// warnings: on the streamed path and on the whole-picture path, only the CLI's one line shows.
TEST(CliStreamedDecoding, LibraryMessagesNeverReachStandardError) {
  const Rgba photo = PhotoLike(30, 20, 11);
  struct Case {
    const char* name;
    std::string bytes;
    const char* damage;  // the bytes after which one byte is changed
  };
  const Case cases[] = {
      {"photo.png", PngBytes(photo, {}), "IDAT"},
      {"photo.png", PngBytes(photo, {.interlaced = true}), "IDAT"},  // the whole-picture path
      {"photo.png", PngBytes(photo, {.gamma = true}), "gAMA"},       // an ancillary chunk's CRC
      {"photo.jpg", JpegBytes(photo, {}), "\xFF\xDA"},               // inside the scan
      {"photo.jpg", JpegBytes(photo, {}), "\xFF\xC4"},               // a Huffman table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " damaged after " + c.damage);
    Scratch scratch;
    WriteBytes(scratch / "grayscale.txt", FineTable());
    std::string bytes = c.bytes;
    const std::size_t at = bytes.find(c.damage);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 12] = static_cast<char>(bytes[at + 12] ^ 0x5A);
    WriteBytes(scratch / c.name, bytes);
    const CliResult result = RunCli({c.name}, scratch);
    if (result.exitCode == 0) {
      // At most the CLI's own line saying that the picture was damaged.
      const std::string damaged = "tonquil-cli: " + std::string(c.name) + ": damaged, ";
      if (!result.err.empty()) {
        EXPECT_TRUE(result.err.starts_with(damaged)) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);
      }
    } else {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.err, "tonquil-cli: " + std::string(c.name) + ": Unsupported image format\n");
    }
  }
}

// Shrinking a JPEG a long way may decode it at a reduced size (libjpeg's scaled inverse DCT):
// every gray must stay within one level of scaling the full-size decode.
TEST(CliStreamedDecoding, ReducedJpegDecodingStaysWithinOneGrayLevel) {
  using enum JpegColours;
  const JpegSettings variants[] = {
      {},
      {.lumaH = 1, .lumaV = 1},
      {.lumaH = 2, .lumaV = 1, .progressive = true},
      {.colours = kGray, .lumaH = 1, .lumaV = 1},
      {.colours = kCmykAdobe, .lumaH = 1, .lumaV = 1},
      {.quality = 40},
      {.quality = 98},
  };
  struct Size {
    int width;
    int height;
    std::vector<std::int64_t> targets;
  };
  // Sides that 8 divides, so every reduction is possible, and sides that it does not.
  const Size sizes[] = {
      {1200, 904, {18, 37, 75, 150, 199}}, {640, 480, {10, 40}}, {1203, 907, {25, 100}}};
  int worst = 0;
  std::size_t compared = 0;
  std::uint32_t seed = 300;
  for (const JpegSettings& settings : variants) {
    for (const auto& [width, height, widths] : sizes) {
      Scratch scratch;
      WriteBytes(scratch / "grayscale.txt", LevelTableText());
      WriteBytes(scratch / "photo.jpg", JpegBytes(PhotoLike(width, height, seed++), settings));
      for (const std::int64_t target : widths) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " to width " +
                     std::to_string(target));
        const std::optional<std::string> full = WholePictureArt(scratch, "photo.jpg", {target, {}});
        ASSERT_TRUE(full);
        const CliResult result = RunCli({"--width", std::to_string(target), "photo.jpg"}, scratch);
        ASSERT_EQ(result.exitCode, 0);
        const std::vector<int> expected = LevelsOfArt(*full);
        const std::vector<int> got = LevelsOfArt(result.out);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
          worst = std::max(worst, std::abs(got[i] - expected[i]));
        }
        compared += got.size();
      }
    }
  }
  EXPECT_LE(worst, 1);
  RecordProperty("largest_gray_difference", worst);
  std::printf("reduced decoding: largest gray difference %d over %zu pixels\n", worst, compared);
}

}  // namespace
}  // namespace tonquil::test
