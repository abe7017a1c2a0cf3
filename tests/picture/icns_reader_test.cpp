// Our ICNS reader on icon families made here: every element type, the choice of image, and
// floods of entries; PNG entries go to a stand-in decoder that counts its calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "picture/icns_reader.h"
#include "picture/mac_palettes.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"

namespace tonquil {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Big-endian, top byte first, keeping only the low 32 bits: 264 gives 0, 0, 1, 8.
void PutBig32(Bytes& out, std::size_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Each entry is its four-character type, a big-endian length counting its own 8-byte header, then
// the data. The file adds 'icns' and a length that counts everything, so a 256-byte entry is 264
// long.
Bytes Icns(const std::vector<std::pair<std::string, Bytes>>& entries) {
  Bytes body;
  for (const auto& [type, data] : entries) {
    body.insert(body.end(), type.begin(), type.end());
    PutBig32(body, data.size() + 8);
    body.insert(body.end(), data.begin(), data.end());
  }
  Bytes file = {'i', 'c', 'n', 's'};
  PutBig32(file, body.size() + 8);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// One plane packed as literal stretches of at most 128 bytes.
Bytes Packed(const Bytes& plane) {
  // Each stretch starts with its count minus 1. So 300 bytes become 127 and 128 bytes, 127 and 128
  // more, then 43 and the last 44.
  Bytes out;
  for (std::size_t i = 0; i < plane.size(); i += 128) {
    const std::size_t count = std::min<std::size_t>(128, plane.size() - i);
    out.push_back(static_cast<std::uint8_t>(count - 1));
    out.insert(out.end(), plane.begin() + static_cast<std::ptrdiff_t>(i),
               plane.begin() + static_cast<std::ptrdiff_t>(i + count));
  }
  return out;
}

// One plane as runs of one value.
Bytes Plane(std::size_t count, std::uint8_t value) {
  Bytes out;
  for (; count > 0;) {
    // A header byte of part + 125 (128 to 255) repeats the next byte part times, 3 to 130. So 256
    // pixels become runs of 130 and 126, and a leftover of 1 or 2 still gets a run of 3.
    const std::size_t part = std::min<std::size_t>(130, std::max<std::size_t>(3, count));
    out.push_back(static_cast<std::uint8_t>(part + 125));
    out.push_back(value);
    count -= std::min(part, count);
  }
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Counts decoder calls, so a case can check how many PNG entries were tried.
struct PngCalls {
  int count = 0;
};

// Stands in for the PNG decoder: a 1 x 1 picture of the entry's ninth byte as gray.
std::function<RgbPicture(std::span<const std::uint8_t>)> FakePng(PngCalls& calls) {
  // Byte 24 comes after the signature, IHDR length, tag, width and height, so it is PngEntry's
  // shown byte; 0x44 gives 0xFF444444. The lambda holds a reference, so calls must outlive it.
  return [&calls](std::span<const std::uint8_t> data) {
    ++calls.count;
    if (data.size() < 25 || data[24] == 0xEE) throw PictureLoadError();  // a broken PNG
    RgbPicture picture = AllocatePicture(1, 1);
    picture.pixels[0] = 0xFF000000u | data[24] * 0x010101u;
    return picture;
  };
}

// A PNG signature and IHDR claiming `side` x `side`, then one byte the stand-in shows.
Bytes PngEntry(int side, std::uint8_t shown) {
  // Holds only the signature and an IHDR's length, tag and size, with no image data, since FakePng
  // reads nothing but byte 24.
  Bytes data = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  PutBig32(data, static_cast<std::size_t>(side));
  PutBig32(data, static_cast<std::size_t>(side));
  data.push_back(shown);
  return data;
}

Bytes Filled(std::size_t count, std::uint8_t value) { return Bytes(count, value); }

struct IcnsCase {
  const char* what;
  Bytes file;
  int width;
  int height;
  // Pixels checked: index and $AARRGGBB.
  std::vector<std::pair<int, std::uint32_t>> pixels;
};

// oneBit builds an image plane of pixels / 8 bytes, all zero except 0x80 first, then a mask plane
// of 0xFF except maskFirst first. A maskFirst of 0x7F clears pixel 0's mask bit, so those cases
// expect pixel 0 transparent.
TEST(ReadLargestIcns, ReadsEveryElementType) {
  // 1-bit planes: the image's first byte 0x80 makes pixel 0 black, the rest white.
  const auto oneBit = [](std::size_t pixels, std::uint8_t maskFirst) {
    Bytes data = Filled(pixels / 8, 0);
    data[0] = 0x80;
    Bytes mask = Filled(pixels / 8, 0xFF);
    mask[0] = maskFirst;
    return Concat({data, mask});
  };
  // icl4 bytes of 0x3F hold index 3 (this red) in the high nibble for pixel 0, and index 15
  // (black) in the low nibble for pixel 1.
  const std::uint32_t red = 0xFF000000u | MacPalette16()[3];
  Bytes icon = oneBit(1024, 0);
  icon.resize(128);  // ICON has the image plane alone
  // The three planes of is32 and the like come red, green, blue in turn, and the 8-bit mask
  // supplies alpha. So 0x10, 0x20, 0x30 with s8mk 0x80 give 0x80102030.
  const IcnsCase cases[] = {
      {"ICON: 1 bit, no mask", Icns({{"ICON", icon}}), 32, 32, {{0, 0xFF000000}, {1, 0xFFFFFFFF}}},
      {"ICN#: 1 bit and its mask",
       Icns({{"ICN#", oneBit(1024, 0x7F)}}),
       32,
       32,
       {{0, 0x00000000}, {1, 0xFFFFFFFF}}},
      {"icm#: 16 x 12", Icns({{"icm#", oneBit(192, 0xFF)}}), 16, 12, {{0, 0xFF000000}}},
      {"ics#: 16 x 16", Icns({{"ics#", oneBit(256, 0xFF)}}), 16, 16, {{0, 0xFF000000}}},
      {"ich#: 48 x 48", Icns({{"ich#", oneBit(2304, 0xFF)}}), 48, 48, {{0, 0xFF000000}}},
      {"icl4 in the 16 Mac colours",
       Icns({{"icl4", Filled(512, 0x3F)}}),
       32,
       32,
       {{0, red}, {1, 0xFF000000}}},
      {"icm4 masked by icm#",
       Icns({{"icm4", Filled(96, 0x33)}, {"icm#", oneBit(192, 0x7F)}}),
       16,
       12,
       {{0, red & 0x00FFFFFF}, {1, red}}},
      {"ics4", Icns({{"ics4", Filled(128, 0x00)}}), 16, 16, {{0, 0xFFFFFFFF}}},
      {"ich4", Icns({{"ich4", Filled(1152, 0xFF)}}), 48, 48, {{0, 0xFF000000}}},
      {"icl8 in the 256 Mac colours", Icns({{"icl8", Filled(1024, 1)}}), 32, 32, {{0, 0xFFFFFFCC}}},
      {"icm8", Icns({{"icm8", Filled(192, 215)}}), 16, 12, {{0, 0xFFEE0000}}},
      {"ics8 masked by ics#",
       Icns({{"ics8", Filled(256, 255)}, {"ics#", oneBit(256, 0x7F)}}),
       16,
       16,
       {{0, 0x00000000}, {1, 0xFF000000}}},
      {"ich8", Icns({{"ich8", Filled(2304, 254)}}), 48, 48, {{0, 0xFF111111}}},
      {"is32 with s8mk",
       Icns({{"is32", Concat({Plane(256, 0x10), Plane(256, 0x20), Plane(256, 0x30)})},
             {"s8mk", Filled(256, 0x80)}}),
       16,
       16,
       {{0, 0x80102030}, {255, 0x80102030}}},
      {"il32 without a mask",
       Icns({{"il32", Concat({Packed(Filled(1024, 1)), Plane(1024, 2), Plane(1024, 3)})}}),
       32,
       32,
       {{1023, 0xFF010203}}},
      {"ih32 with h8mk",
       Icns({{"ih32", Concat({Plane(2304, 9), Plane(2304, 8), Plane(2304, 7)})},
             {"h8mk", Filled(2304, 0xFF)}}),
       48,
       48,
       {{0, 0xFF090807}}},
      {"it32 after its four zero bytes, with t8mk",
       Icns({{"it32", Concat({Filled(4, 0), Plane(16384, 1), Plane(16384, 2), Plane(16384, 3)})},
             {"t8mk", Filled(16384, 0x40)}}),
       128,
       128,
       {{16383, 0x40010203}}},
      {"ic04 as ARGB",
       Icns({{"ic04", Concat({Bytes{'A', 'R', 'G', 'B'}, Plane(256, 0x7F), Plane(256, 1),
                              Plane(256, 2), Plane(256, 3)})}}),
       16,
       16,
       {{0, 0x7F010203}}},
  };
  for (const IcnsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh counter. None of these cases holds a PNG entry, so the count is never
    // checked here.
    PngCalls calls;
    const RgbPicture picture = ReadLargestIcns(c.file, FakePng(calls));
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    for (const auto& [index, argb] : c.pixels) {
      EXPECT_EQ(picture.pixels[static_cast<std::size_t>(index)], argb) << "pixel " << index;
    }
  }
}

// Indices 0 to 214 form a cube at 36 r + 6 g + b, each channel stepping FF, CC, 99, 66, 33, 00.
// Index 35 is r at step 0 and g and b at step 5, hence FF0000.
TEST(ReadLargestIcns, TheMacColourTablesHaveTheirPublishedShape) {
  const auto& small = MacPalette16();
  EXPECT_EQ(small[0], 0xFFFFFFu);
  EXPECT_EQ(small[15], 0x000000u);
  const auto& large = MacPalette256();
  EXPECT_EQ(large[0], 0xFFFFFFu);
  EXPECT_EQ(large[5], 0xFFFF00u);  // the cube: blue fastest, from FF down by 33
  EXPECT_EQ(large[35], 0xFF0000u);
  EXPECT_EQ(large[214], 0x000033u);  // the cube's last entry; its black corner is left out
  EXPECT_EQ(large[225], 0x00EE00u);  // the green ramp
  EXPECT_EQ(large[245], 0xEEEEEEu);  // the gray ramp
  EXPECT_EQ(large[255], 0x000000u);
}

// The largest by area, then depth; among equals the first; of a type only the first entry.
TEST(ReadLargestIcns, ChoosesTheLargestThatDecodesTryingEachTypeOnce) {
  // Size is judged from each entry's claim (a PNG's IHDR), but the width seen comes from the
  // decoder, so FakePng's pictures give 1. icl4 and icl8 are both 32 x 32, and icl8 wins on depth:
  // its 255 is black, where icl4's 0 would be white.
  struct {
    const char* what;
    Bytes file;
    int width;
    std::uint32_t first;  // pixel 0
    int pngCalls;
  } const cases[] = {
      {"the larger PNG", Icns({{"icp4", PngEntry(16, 0)}, {"ic07", PngEntry(128, 0x44)}}), 1,
       0xFF444444, 1},
      {"depth decides between equal areas",
       Icns({{"icl4", Filled(512, 0x00)}, {"icl8", Filled(1024, 255)}}), 32, 0xFF000000, 0},
      {"a broken larger PNG falls back to the next",
       Icns({{"ic08", PngEntry(256, 0xEE)},
             {"il32", Concat({Plane(1024, 5), Plane(1024, 5), Plane(1024, 5)})}}),
       32, 0xFF050505, 1},
      {"packed planes that end early fall back",
       Icns({{"il32", Plane(1024, 5)}, {"ics8", Filled(256, 255)}}), 16, 0xFF000000, 0},
      {"JPEG 2000 is passed over",
       Icns({{"ic09", Bytes{0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10}},
             {"ics8", Filled(256, 255)}}),
       16, 0xFF000000, 0},
      {"a second entry of a type is not read",
       Icns({{"ic07", PngEntry(128, 0xEE)},
             {"ic07", PngEntry(128, 0x44)},
             {"ics8", Filled(256, 255)}}),
       16, 0xFF000000, 1},
      {"other entries are skipped",
       Icns({{"TOC ", Filled(16, 0)}, {"icnV", Filled(4, 0)}, {"ics8", Filled(256, 1)}}), 16,
       0xFFFFFFCC, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PngCalls calls;
    const RgbPicture picture = ReadLargestIcns(c.file, FakePng(calls));
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.pixels[0], c.first);
    EXPECT_EQ(calls.count, c.pngCalls);
  }
}

// Floods cost one attempt per type; damage to the chain of entries refuses the file.
TEST(ReadLargestIcns, FloodsAndBrokenChainsFailWithoutDecodingMuch) {
  // Every PNG entry shares type ic08 and every packed one it32, so each type is tried once. That
  // means one decoder call for the first file and none for the second, whose 8 zero bytes end
  // before it32's planes are complete.
  std::vector<std::pair<std::string, Bytes>> brokenPngs(20000, {"ic08", PngEntry(256, 0xEE)});
  std::vector<std::pair<std::string, Bytes>> brokenPlanes(20000, {"it32", Filled(8, 0)});
  Bytes lengthPastTheEnd = Icns({{"ics8", Filled(256, 1)}});
  // Byte 13 is the second byte of the first entry's big-endian length (bytes 12 to 15). Setting it
  // to 0xFF claims over 16 million bytes in a file of 272.
  lengthPastTheEnd[13] = 0xFF;
  struct {
    const char* what;
    Bytes file;
    int pngCalls;
  } const cases[] = {
      {"20,000 broken PNG entries", Icns(brokenPngs), 1},
      {"20,000 packed entries that end early", Icns(brokenPlanes), 0},
      {"an entry longer than the file", lengthPastTheEnd, 0},
      {"no file header", Bytes{'i', 'c', 'n', 'x', 0, 0, 0, 8}, 0},
      {"an entry of length 0", Concat({Icns({}), Bytes{'i', 'c', 's', '8', 0, 0, 0, 0}}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PngCalls calls;
    EXPECT_THROW(ReadLargestIcns(c.file, FakePng(calls)), PictureLoadError);
    EXPECT_EQ(calls.count, c.pngCalls);
  }
}

// Every cut and every changed byte of a family of each type loads or fails, reading only what
// the file holds (the sanitizer build checks that).
TEST(ReadLargestIcns, DamagedFamiliesLoadOrFail) {
  // One entry of many kinds: is32 mixes runs with a literal plane, and icp4 is the only PNG entry.
  const Bytes family = Icns({
      {"ICON", Filled(128, 0x0F)},
      {"ics#", Filled(64, 0xF0)},
      {"ics4", Filled(128, 0x12)},
      {"icm8", Filled(192, 7)},
      {"icm#", Filled(48, 0xAA)},
      {"is32", Concat({Plane(256, 1), Packed(Filled(256, 2)), Plane(256, 3)})},
      {"s8mk", Filled(256, 0x80)},
      {"ic04", Concat({Bytes{'A', 'R', 'G', 'B'}, Plane(256, 0x7F), Plane(256, 1), Plane(256, 2),
                       Plane(256, 3)})},
      {"icp4", PngEntry(16, 0x44)},
  });
  for (std::size_t at = 0; at < family.size(); ++at) {
    for (const int change : {-1, 0x01, 0x80, 0xFF}) {
      Bytes damaged = family;
      if (change < 0) {
        damaged.resize(at);
      } else {
        damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ change);
      }
      PngCalls calls;
      try {
        const RgbPicture picture = ReadLargestIcns(damaged, FakePng(calls));
        EXPECT_TRUE(FitsPictureLimit(picture.width, picture.height));
      } catch (const PictureLoadError&) {
      }
      // With one PNG entry and each type tried once, no damage may cost more than one decoder
      // call.
      EXPECT_LE(calls.count, 1);
    }
  }
}

}  // namespace
}  // namespace tonquil
