// Our BMP reader on files made here, one variant or one damage a case; no toolkit involved.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "picture/bmp_reader.h"
#include "picture/byte_source.h"
#include "picture/ico_directory.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"

namespace tonquil {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits little-endian, low byte first: 0x1234 gives 0x34 then 0x12, and the casts
// drop any higher bits.
void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
// Four little-endian bytes as two Put16 halves, low half first: 2835 (0x0B13) gives 0x13, 0x0B, 0,
// 0.
void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Written verbatim into the compression field. A 12-byte header has no such field, and BmpFile's
// cut to 16 bytes drops it, so cases pair 3 and 4 with a header size to pick the meaning noted
// beside them.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kHuffman = 3;  // under an OS/2 header
constexpr std::uint32_t kRle24 = 4;    // under an OS/2 header; JPEG under a Windows one

// Cases build this positionally, so every case depends on the field order. For example, {40, 2, 1,
// 1, kRgb, {kA, kB, kC}, data, 1, 3} sets planes to 1 and coloursUsed to 3, and later fields keep
// these defaults.
struct BmpParts {
  int headerSize = 40;  // 12 (OS/2 1.x), 16 or 64 (OS/2 2.x), 40
  std::int32_t width = 0;
  std::int32_t height = 0;
  int bitCount = 8;
  std::uint32_t compression = kRgb;
  std::vector<std::uint32_t> palette;  // $RRGGBB
  Bytes data;                          // the rows as stored
  int planes = 1;
  std::uint32_t coloursUsed = 0;     // 0: the palette's size
  std::uint32_t alphaMask = 0;       // the header's alpha mask field, from 56 bytes on
  std::uint32_t sizeFieldExtra = 0;  // what the file size field claims beyond the file
};

// Lays out the 14-byte file header, then the info header, then the colour table, then data exactly
// as given. A 12-byte header holds 16-bit width, height, planes and depth. Every other size starts
// from the 40-byte Windows layout of 32-bit fields, which is then cut or zero-padded to
// headerSize.
Bytes BmpFile(const BmpParts& parts) {
  Bytes info;
  Put32(info, static_cast<std::uint32_t>(parts.headerSize));
  if (parts.headerSize == 12) {
    Put16(info, static_cast<std::uint32_t>(parts.width));
    Put16(info, static_cast<std::uint32_t>(parts.height));
    Put16(info, static_cast<std::uint32_t>(parts.planes));
    Put16(info, static_cast<std::uint32_t>(parts.bitCount));
  } else {
    Put32(info, static_cast<std::uint32_t>(parts.width));
    Put32(info, static_cast<std::uint32_t>(parts.height));
    Put16(info, static_cast<std::uint32_t>(parts.planes));
    Put16(info, static_cast<std::uint32_t>(parts.bitCount));
    Put32(info, parts.compression);
    Put32(info, static_cast<std::uint32_t>(parts.data.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    // A table shorter than the depth's full one is counted, as writers do.
    Put32(info, parts.coloursUsed != 0 ? parts.coloursUsed
                                       : static_cast<std::uint32_t>(parts.palette.size()));
    Put32(info, 0);
    // Pads 64- and 124-byte headers with zeros. For 16 it keeps only size, width, height, planes
    // and depth (4+4+4+2+2 bytes), dropping compression and the colour count.
    info.resize(static_cast<std::size_t>(parts.headerSize), 0);
    // The alpha mask sits at offset 52, so only headers of 56 bytes or more can carry it. It is
    // stored little-endian, so 0xFF000000 puts 0xFF in info[55].
    if (parts.headerSize >= 56) {
      for (int i = 0; i < 4; ++i)
        info[52 + i] = static_cast<std::uint8_t>(parts.alphaMask >> 8 * i);
    }
  }
  // Each colour is stored blue, green, red, low byte of $RRGGBB first: kA (0x102030) gives 0x30,
  // 0x20, 0x10. A zero fourth byte follows, except under a 12-byte header.
  for (const std::uint32_t colour : parts.palette) {
    info.push_back(static_cast<std::uint8_t>(colour));
    info.push_back(static_cast<std::uint8_t>(colour >> 8));
    info.push_back(static_cast<std::uint8_t>(colour >> 16));
    if (parts.headerSize != 12) info.push_back(0);
  }
  // File header: signature, total size, a reserved zero, then the data's offset. That offset
  // counts the colour table, since the table is already in info.
  Bytes file = {'B', 'M'};
  Put32(file,
        static_cast<std::uint32_t>(14 + info.size() + parts.data.size()) + parts.sizeFieldExtra);
  Put32(file, 0);
  Put32(file, static_cast<std::uint32_t>(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), parts.data.begin(), parts.data.end());
  return file;
}

// Opaque pixels of a palette, top row first.
std::vector<std::uint32_t> Expected(const std::vector<std::uint32_t>& colours) {
  std::vector<std::uint32_t> pixels;
  for (const std::uint32_t colour : colours) pixels.push_back(0xFF000000u | colour);
  return pixels;
}

// Copies width times height pixels, row after row, out of the picture's buffer, so a whole picture
// compares in one EXPECT_EQ.
std::vector<std::uint32_t> PixelsOf(const RgbPicture& picture) {
  return {picture.pixels.get(),
          picture.pixels.get() + static_cast<std::size_t>(picture.width) * picture.height};
}

// Colour 0 is not black, so pixels left unset by a delta or an early end of line can be told apart
// from the black an out-of-range index gives.
constexpr std::uint32_t kZero = 0x800080;  // colour 0, where skipped pixels go
constexpr std::uint32_t kA = 0x102030;
constexpr std::uint32_t kB = 0xA0B0C0;
constexpr std::uint32_t kC = 0xFFFFFF;
const std::vector<std::uint32_t> kPalette = {kZero, kA, kB, kC};

struct ReadCase {
  const char* what;
  BmpParts parts;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;  // top row first; empty: the file is refused
};

// RLE8 trace: 3, 1 is a run of three index 1, and 0, 0 ends the bottom row with one pixel left as
// kZero. Then 0, 3 opens a stretch of 2, 3, 1 padded by one 0 byte, and 0, 1 ends the bitmap, so
// the top row reads kB, kC, kA, kZero.
TEST(ReadBmp, ReadsEveryVariantAndRefusesDamage) {
  // 1-bit trace: rows are padded to 4 bytes and stored bottom first. So 0xA0 (bits 1 0 1) is the
  // bottom row white, black, white, and 0x40 (0 1 0) is the top row black, white, black.
  const ReadCase cases[] = {
      {"1 bit, rows bottom-up and padded",
       {40, 3, 2, 1, kRgb, {0x000000, 0xFFFFFF}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}},
       3,
       2,
       Expected({0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF})},
      {"2 bits a pixel",
       {40, 5, 1, 2, kRgb, kPalette, {0x1B, 0x40, 0, 0}},
       5,
       1,
       Expected({kZero, kA, kB, kC, kA})},
      {"4 bits under an OS/2 1.x header, colours of three bytes",
       {12, 2, 1, 4, kRgb, kPalette, {0x23, 0, 0, 0}},
       2,
       1,
       Expected({kB, kC})},
      {"OS/2 2.x header of 16 bytes, which has no colour count",
       {16, 2, 1, 2, kRgb, kPalette, {0xC4, 0, 0, 0}},
       2,
       1,
       Expected({kC, kZero})},
      {"an index past a short colour table is black",
       {40, 2, 1, 8, kRgb, {kA, kB}, {1, 9, 0, 0}},
       2,
       1,
       Expected({kB, 0x000000})},
      {"a table longer than the depth needs is read past",
       {40, 2, 1, 1, kRgb, {kA, kB, kC}, {0x40, 0, 0, 0}, 1, 3},
       2,
       1,
       Expected({kA, kB})},
      {"RLE8 runs, end of line and an absolute stretch",
       {40, 4, 2, 8, kRle8, kPalette, {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 1}},
       4,
       2,
       Expected({kB, kC, kA, kZero, kA, kA, kA, kZero})},
      {"RLE8 delta: the pixels it skips take colour 0",
       {40, 4, 2, 8, kRle8, kPalette, {1, 2, 0, 2, 2, 1, 1, 3, 0, 1}},
       4,
       2,
       Expected({kZero, kZero, kZero, kC, kB, kZero, kZero, kZero})},
      {"RLE4 runs alternate nibbles; an odd stretch",
       {40, 5, 1, 4, kRle4, kPalette, {0, 3, 0x12, 0x30, 2, 0x31, 0, 1}},
       5,
       1,
       Expected({kA, kB, kC, kC, kA})},
      {"a run past the row's end is cut there",
       {40, 2, 2, 8, kRle8, kPalette, {5, 1, 0, 0, 1, 2, 0, 1}},
       2,
       2,
       Expected({kB, kZero, kA, kA})},
      {"a stretch past the row's end",
       {40, 2, 1, 4, kRle4, kPalette, {0, 3, 0x12, 0x30, 0, 1}},
       0,
       0,
       {}},
      {"a delta past the row's end", {40, 2, 2, 8, kRle8, kPalette, {0, 2, 3, 0, 0, 1}}, 0, 0, {}},
      {"a delta past the last row", {40, 2, 2, 8, kRle8, kPalette, {0, 2, 0, 2, 0, 1}}, 0, 0, {}},
      {"OS/2 24-bit runs: a pixel of three bytes, a stretch padded to 16 bits",
       {64, 3, 2, 24, kRle24, {}, {2, 0x30, 0x20, 0x10, 0, 0,                    // run, end of line
                                   0, 3,    1,    2,    3, 4, 5, 6, 7, 8, 9, 0,  // stretch of 3
                                   0, 1}},
       3,
       2,
       Expected({0x030201, 0x060504, 0x090807, 0x102030, 0x102030, 0x000000})},
      {"24-bit runs under a Windows header (JPEG there)",
       {40, 1, 1, 24, kRle24, {}, {1, 0x30, 0x20, 0x10, 0, 1}},
       0,
       0,
       {}},
      {"a file size field beyond the file",
       {40, 1, 1, 8, kRgb, kPalette, {1, 0, 0, 0}, 1, 0, 0, 1},
       0,
       0,
       {}},
      {"uncompressed 32 bits: the header's alpha mask names the high byte",
       {124, 2, 1, 32, kRgb, {}, {0x30, 0x20, 0x10, 0x80, 0xC0, 0xB0, 0xA0, 0}, 1, 0, 0xFF000000},
       2,
       1,
       {0x80102030, 0x00A0B0C0}},
      {"uncompressed 32 bits: that alpha counts only where some pixel uses it",
       {124, 2, 1, 32, kRgb, {}, {0x30, 0x20, 0x10, 0, 0xC0, 0xB0, 0xA0, 0}, 1, 0, 0xFF000000},
       2,
       1,
       Expected({0x102030, 0xA0B0C0})},
      {"uncompressed 32 bits: an alpha mask the layout does not leave free",
       {124, 2, 1, 32, kRgb, {}, {0x30, 0x20, 0x10, 0x80, 0xC0, 0xB0, 0xA0, 0}, 1, 0, 0x80000000},
       0,
       0,
       {}},
      {"runs ending without an end of bitmap", {40, 2, 2, 8, kRle8, kPalette, {2, 1}}, 0, 0, {}},
      {"top-down runs", {40, 2, -1, 8, kRle8, kPalette, {2, 1, 0, 1}}, 0, 0, {}},
      {"planes other than 1", {40, 1, 1, 8, kRgb, kPalette, {1, 0, 0, 0}, 2}, 0, 0, {}},
      {"a colour table the file does not hold",
       {40, 2554, 18803, 4, kRle4, kPalette, {0, 1}, 1, 0xFFFFFFD3},
       0,
       0,
       {}},
      {"OS/2 Huffman", {64, 8, 1, 1, kHuffman, kPalette, {0, 0, 0, 0}}, 0, 0, {}},
      {"rows short of the height", {40, 1, 3, 8, kRgb, kPalette, {1, 0, 0, 0}}, 0, 0, {}},
  };
  // 32-bit trace: bytes 0x30, 0x20, 0x10, 0x80 make 0x80102030, and with mask 0xFF000000 that
  // alpha is kept. When every alpha byte is 0, the pixels come out opaque instead.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = BmpFile(c.parts);
    MemoryByteSource source(file);
    // An empty expectation means the file must be refused with PictureLoadError; nothing else
    // about it is checked.
    if (c.pixels.empty()) {
      EXPECT_THROW(ReadBmp(source), PictureLoadError);
      continue;
    }
    const RgbPicture picture = ReadBmp(source);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(PixelsOf(picture), c.pixels);
  }
}

// Every cut and every changed byte of run-length files loads or fails, reading only what the
// file holds (the sanitizer build checks that).
TEST(ReadBmp, DamagedRunLengthFilesLoadOrFail) {
  // Four undamaged seeds: RLE8 with runs, stretches and ends of line; RLE4 with an odd stretch; an
  // uncompressed 8-bit file under a 12-byte header; and OS/2 24-bit runs.
  const Bytes files[] = {
      BmpFile({40, 5, 3, 8, kRle8, kPalette, {3, 1, 0, 0, 0, 3, 2, 3, 1, 0,
                                              0, 2, 1, 1, 2, 2, 0, 0, 0, 1}}),
      BmpFile({40, 5, 3, 4, kRle4, kPalette, {0, 3, 0x12, 0x30, 2, 0x31, 0, 0, 0, 2, 1, 1, 0, 1}}),
      BmpFile({12, 3, 2, 8, kRgb, kPalette, {1, 2, 3, 0, 3, 2, 1, 0}}),
      BmpFile({64, 3, 2, 24, kRle24, {}, {2, 0x30, 0x20, 0x10, 0, 0, 0, 3, 1, 2,
                                          3, 4,    5,    6,    7, 8, 9, 0, 0, 1}}),
  };
  for (const Bytes& file : files) {
    for (std::size_t at = 0; at < file.size(); ++at) {
      for (const int change : {-1, 0x01, 0x80, 0xFF}) {
        Bytes damaged = file;
        // -1 marks a cut: resize(at) keeps the bytes before at, and at 0 leaves an empty file.
        // Otherwise the byte is XORed with 1, 0x80 or 0xFF, flipping the low bit, the high bit or
        // all eight.
        if (change < 0) {
          damaged.resize(at);
        } else {
          damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ change);
        }
        MemoryByteSource source(damaged);
        // A load passes if its size fits the picture limit, and a PictureLoadError passes too. Any
        // other exception escapes and fails the test.
        try {
          const RgbPicture picture = ReadBmp(source);
          EXPECT_TRUE(FitsPictureLimit(picture.width, picture.height));
        } catch (const PictureLoadError&) {
        }
      }
    }
  }
}

// A 2 x 1 icon image of 32 bits: the colour row, then a mask row.
Bytes IconImage32(std::uint32_t first, std::uint32_t second, std::uint8_t maskBits, bool mask) {
  // Writes a 40-byte header with width 2, planes 1 and 32 bits, zeros up to 40. Then come the two
  // pixels as little-endian words, so $AARRGGBB is stored blue, green, red, alpha.
  Bytes image;
  Put32(image, 40);
  Put32(image, 2);
  Put32(image, 2);  // colour and mask rows
  Put16(image, 1);
  Put16(image, 32);
  image.resize(40, 0);
  Put32(image, first);
  Put32(image, second);
  // The mask row holds one bit a pixel, padded to 4 bytes: bit 7 for the first pixel, bit 6 for
  // the second.
  if (mask) image.insert(image.end(), {maskBits, 0, 0, 0});
  return image;
}

// With mask 0x40, the first pixel's bit is clear and it turns opaque (0xFF102030), while the
// second's bit is set and it keeps alpha 0. Once any pixel has alpha, mask bits 0xC0 change
// nothing.
TEST(ReadIconBmp, ThirtyTwoBitImagesUseTheirAlphaElseTheMask) {
  struct {
    const char* what;
    Bytes image;
    std::vector<std::uint32_t> pixels;
  } const cases[] = {
      {"alpha of its own: the mask is not read",
       IconImage32(0x80102030, 0xFFA0B0C0, 0xC0, true),
       {0x80102030, 0xFFA0B0C0}},
      {"alpha of its own and no mask at all",
       IconImage32(0x80102030, 0xFFA0B0C0, 0, false),
       {0x80102030, 0xFFA0B0C0}},
      {"every alpha 0: the mask says what shows",
       IconImage32(0x00102030, 0x00A0B0C0, 0x40, true),
       {0xFF102030, 0x00A0B0C0}},
      {"every alpha 0 and the mask missing", IconImage32(0x00102030, 0x00A0B0C0, 0, false), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pixels.empty()) {
      EXPECT_THROW(ReadIconBmp(c.image), PictureLoadError);
      continue;
    }
    const RgbPicture picture = ReadIconBmp(c.image);
    EXPECT_EQ(PixelsOf(picture), c.pixels);
  }
}

// An icon directory of entries (offset, size) over `length` bytes of file.
Bytes IconDirectory(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries,
                    std::size_t length) {
  // Writes a 6-byte header (reserved 0, type, count), then 16 bytes an entry: 16 x 16, colour
  // count 0, reserved 0, one plane, 32 bits, size and offset. Zero padding brings the file up to
  // length, but a longer directory is never cut.
  Bytes file;
  Put16(file, 0);
  Put16(file, kIconType);
  Put16(file, static_cast<std::uint32_t>(entries.size()));
  for (const auto& [offset, size] : entries) {
    file.insert(file.end(), {16, 16, 0, 0});
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, size);
    Put32(file, offset);
  }
  file.resize(std::max(file.size(), length), 0);
  return file;
}

// The file is 400 bytes, and a two-entry directory ends at 38. So 380 + 50 passes the file's end,
// and offset 10 lies inside the directory. The spans 100..160 and 150..200 overlap and both drop,
// and 120..130 inside 100..200 drops both.
TEST(IconTryOrder, PassesOverImagesOutsideTheFileSharedOrListedTwice) {
  struct {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    std::vector<int> tried;
  } const cases[] = {
      {"apart", {{100, 50}, {150, 50}}, {0, 1}},
      {"past the file's end", {{100, 50}, {380, 50}}, {0}},
      {"offset past the end", {{100, 50}, {5000, 0}}, {0}},
      {"inside the directory", {{10, 20}, {100, 50}}, {1}},
      {"overlapping", {{100, 60}, {150, 50}, {300, 10}}, {2}},
      {"one inside another", {{100, 100}, {120, 10}}, {}},
      {"the same image listed twice", {{100, 50}, {100, 50}, {100, 50}}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = IconDirectory(c.entries, 400);
    const auto entries = ReadIconDirectory(file, kIconType);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(IconTryOrder(*entries), c.tried);
  }
}

// A directory may understate an image's size (real cursors do): a decoder may read up to the
// next image, never into it.
TEST(IconEntryData, ReachesToTheNextImageOrTheEnd) {
  // The directory is 54 bytes. Entry 1, at 100, reaches entry 0 at 300, giving 200 bytes though it
  // claims 8. Entry 0 reaches the file's end at 400, giving 100, and entry 2 repeats entry 1 and
  // gets nothing.
  const Bytes file = IconDirectory({{300, 10}, {100, 8}, {100, 8}}, 400);
  const auto entries = ReadIconDirectory(file, kIconType);
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(IconEntryData(file, (*entries)[1]).size(), 200u);
  EXPECT_EQ(IconEntryData(file, (*entries)[0]).size(), 100u);
  EXPECT_TRUE(IconEntryData(file, (*entries)[2]).empty());
}

// Many entries over one image: it is tried once, and the directory costs no more than a pass.
TEST(IconTryOrder, AFloodOfEntriesOverOneImageIsTriedOnce) {
  // 60,000 entries make a directory of 6 + 16 x 60,000 = 960,006 bytes. The shared image at
  // 960,100 therefore lies just past it and ends at 960,140, inside the 960,200-byte file.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> entries(60000, {960100, 40});
  const Bytes file = IconDirectory(entries, 960200);
  const auto read = ReadIconDirectory(file, kIconType);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(IconTryOrder(*read), std::vector<int>{0});
}

}  // namespace
}  // namespace tonquil
