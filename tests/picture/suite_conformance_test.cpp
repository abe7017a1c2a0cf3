// Our readers against the public suites' own renderings: every pixel's gray level as the suite
// draws it, over white. The suites live beside the clone (../shared/suites, or the folder that
// TONQUIL_SUITES names); without them these tests skip.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "picture/bmp_reader.h"
#include "picture/byte_source.h"
#include "picture/icns_reader.h"
#include "picture/ico_directory.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"
#include "picture/pnm_reader.h"
#include "picture/xpm_reader.h"
#include "tests/support/suites_folder.h"

namespace tonquil {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

fs::path SuitesDir() { return test::PictureSuitesPath(); }

// Must open each test body, since it returns from the test when the suites folder check fails.
#define SKIP_WITHOUT_SUITES() \
  if (!test::PictureSuitesFolderOrSkip()) return

// A missing or unreadable file gives an empty vector, not an error.
Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Read cursor for libpng's callback: next counts the bytes already handed out and never exceeds
// data.size().
struct PngInput {
  std::span<const std::uint8_t> data;
  std::size_t next = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  // Comparing count with the bytes left, instead of comparing next + count with the size, cannot
  // overflow. png_error longjmps back to DecodePng's setjmp.
  if (count > input->data.size() - input->next) png_error(png, "short");
  std::copy_n(input->data.data() + input->next, count, out);
  input->next += count;
}

// A reference rendering, or a PNG entry of an icon, by libpng: raw samples (no gamma), 16 bits
// narrowed to 8 by rounding, as $AARRGGBB.
RgbPicture DecodePng(std::span<const std::uint8_t> data) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngInput input{data};
  RgbPicture picture;
  std::vector<png_bytep> rows;
  // libpng reports errors by a longjmp to here from png_read_info, png_read_image or png_error.
  // The branch frees libpng's structures and turns every such failure into PictureLoadError.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw PictureLoadError();
  }
  png_set_read_fn(png, &input, ReadFromMemory);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // The size is checked before any transform or allocation, so an oversized header ends in the
  // same error branch.
  if (!FitsPictureLimit(width, height)) png_error(png, "too large");
  // Together these calls give every colour type 8-bit samples in B, G, R, A byte order, which is a
  // 0xAARRGGBB word on a little-endian machine. Palettes and low gray depths expand, tRNS becomes
  // alpha, 16-bit samples are scaled, gray is copied to three channels, and images without alpha
  // get 0xFF.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Lets png_read_image run all Adam7 passes, so interlaced files fill the same rows as plain
  // ones.
  png_set_interlace_handling(png);
  // Applies the transforms to info, so the row layout that libpng writes matches the picture's
  // rows.
  png_read_update_info(png, info);
  picture = AllocatePicture(static_cast<int>(width), static_cast<int>(height));
  // After the transforms, every pixel carries an alpha byte, whether it is opaque or not.
  picture.hasAlpha = true;
  for (png_uint_32 y = 0; y < height; ++y) {
    // png_read_image writes straight into the picture through these row pointers, one per row, top
    // row first.
    rows.push_back(reinterpret_cast<png_bytep>(picture.Row(static_cast<int>(y))));
  }
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return picture;
}

// Tries the entries in the order IconTryOrder gives and returns the first one that decodes. PNG
// entries go through libpng and the rest through ReadIconBmp. A directory that fails to parse, or
// an icon whose every entry fails, is refused.
RgbPicture ReadIcon(std::span<const std::uint8_t> file, int type) {
  const auto entries = ReadIconDirectory(file, type);
  // A null result means the directory itself did not parse.
  if (!entries) throw PictureLoadError();
  for (const int index : IconTryOrder(*entries)) {
    const IconEntry& entry = (*entries)[static_cast<std::size_t>(index)];
    const auto data = IconEntryData(file, entry);
    try {
      return entry.png ? DecodePng(data) : ReadIconBmp(data);
    } catch (const PictureLoadError&) {
      // the next entry
    }
  }
  throw PictureLoadError();
}

RgbPicture ReadOrThrow(const fs::path& path) {
  const Bytes bytes = FileBytes(path);
  // Only the extension chooses the reader, and it is compared exactly, so .BMP or .jpg is refused
  // here.
  const std::string extension = path.extension().string();
  MemoryByteSource source(bytes);
  if (extension == ".bmp") return ReadBmp(source);
  if (extension == ".xpm") return ReadXpm(bytes);
  if (extension == ".pbm" || extension == ".pgm" || extension == ".ppm") return ReadPnm(source);
  if (extension == ".ico") return ReadIcon(bytes, kIconType);
  if (extension == ".cur") return ReadIcon(bytes, kCursorType);
  // PNG entries inside an icns go through the same libpng decoder as the references.
  if (extension == ".icns") return ReadLargestIcns(bytes, DecodePng);
  if (extension == ".png") return DecodePng(bytes);
  throw PictureLoadError();
}

// The file through the reader of its extension; null when the reader refuses it.
RgbPicture Read(const fs::path& path) {
  try {
    return ReadOrThrow(path);
  } catch (const PictureLoadError&) {
    return {};
  }
}

struct Grays {
  // width and height take part in ==, so a 2 x 3 picture and a 3 x 2 picture with the same six
  // levels are not equal.
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> levels;
  bool operator==(const Grays&) const = default;
};

// What the conversion writes of each pixel: its gray over white.
Grays GraysOf(const RgbPicture& original) {
  // MakeOpaque gets a copy, so original is left as it was.
  RgbPicture picture{
      original.width, original.height,
      std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(original.width) * original.height),
      original.hasAlpha};
  std::copy(original.pixels.get(),
            original.pixels.get() + static_cast<std::size_t>(original.width) * original.height,
            picture.pixels.get());
  Grays grays{picture.width, picture.height, {}};
  MakeOpaque(picture);
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t pixel = picture.pixels[i];
    // The level is the truncated mean of the three channel bytes: pure opaque red gives (255 + 0 +
    // 0) / 3 = 85.
    grays.levels.push_back(static_cast<std::uint8_t>(
        ((pixel & 0xFF) + (pixel >> 8 & 0xFF) + (pixel >> 16 & 0xFF)) / 3));
  }
  return grays;
}

// Two paths under the suites folder: the file under test and the rendering it must match.
struct Pair {
  const char* picture;
  const char* reference;
};

void ExpectTheReferencesLevels(const std::vector<Pair>& pairs) {
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.picture);
    const RgbPicture picture = Read(SuitesDir() / pair.picture);
    const RgbPicture reference = Read(SuitesDir() / pair.reference);
    // Inside this helper ASSERT returns from the helper, so a refused reference or picture ends
    // the rest of the list, not just its own pair.
    ASSERT_FALSE(reference.IsNull()) << pair.reference;
    ASSERT_FALSE(picture.IsNull());
    // Only size and levels are compared, so two pictures whose colours differ but whose grays over
    // white agree still pass.
    EXPECT_TRUE(GraysOf(picture) == GraysOf(reference)) << "against " << pair.reference;
  }
}

void ExpectRefused(const std::vector<const char*>& files) {
  for (const char* file : files) {
    SCOPED_TRACE(file);
    // Checking existence first keeps a missing suite file from passing as a refusal, since Read
    // gets empty bytes for an absent file. A failed ASSERT here also ends the rest of the list.
    ASSERT_TRUE(fs::exists(SuitesDir() / file));
    EXPECT_TRUE(Read(SuitesDir() / file).IsNull());
  }
}

TEST(SuiteConformance, BmpSuiteAsItsCorrectDisplay) {
  SKIP_WITHOUT_SUITES();
  // Each bmpsuite file is compared against the html/ PNG that draws it. Many variants share one
  // reference: the RLE, top-down, OS/2, v4 and v5 forms of pal8 all go against pal8.png, and the
  // 32-bit forms against rgb24.png.
  ExpectTheReferencesLevels({
      {"bmpsuite/g/pal1.bmp", "bmpsuite/html/pal1.png"},
      {"bmpsuite/g/pal1wb.bmp", "bmpsuite/html/pal1.png"},
      {"bmpsuite/g/pal1bg.bmp", "bmpsuite/html/pal1bg.png"},
      {"bmpsuite/q/pal1p1.bmp", "bmpsuite/html/pal1p1.png"},
      {"bmpsuite/q/pal2.bmp", "bmpsuite/html/pal2.png"},
      {"bmpsuite/q/pal2color.bmp", "bmpsuite/html/pal2color.png"},
      {"bmpsuite/g/pal4.bmp", "bmpsuite/html/pal4.png"},
      {"bmpsuite/g/pal4gs.bmp", "bmpsuite/html/pal4gs.png"},
      {"bmpsuite/g/pal4rle.bmp", "bmpsuite/html/pal4.png"},
      // Of the renderings the suite allows for skipped pixels, colour 0.
      {"bmpsuite/q/pal4rletrns.bmp", "bmpsuite/html/pal4rletrns-0.png"},
      {"bmpsuite/q/pal4rlecut.bmp", "bmpsuite/html/pal4rlecut-0.png"},
      {"bmpsuite/g/pal8.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/g/pal8-0.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/g/pal8gs.bmp", "bmpsuite/html/pal8gs.png"},
      {"bmpsuite/g/pal8rle.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8rletrns.bmp", "bmpsuite/html/pal8rletrns-0.png"},
      {"bmpsuite/q/pal8rlecut.bmp", "bmpsuite/html/pal8rlecut-0.png"},
      {"bmpsuite/g/pal8w126.bmp", "bmpsuite/html/pal8w126.png"},
      {"bmpsuite/g/pal8w125.bmp", "bmpsuite/html/pal8w125.png"},
      {"bmpsuite/g/pal8w124.bmp", "bmpsuite/html/pal8w124.png"},
      {"bmpsuite/g/pal8topdown.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8offs.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8oversizepal.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/g/pal8nonsquare.bmp", "bmpsuite/html/pal8nonsquare-e.png"},
      {"bmpsuite/g/pal8os2.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8os2-sz.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8os2-hs.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8os2sp.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8os2v2.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8os2v2-16.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8os2v2-sz.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/q/pal8os2v2-40sz.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/g/pal8v4.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/g/pal8v5.bmp", "bmpsuite/html/pal8.png"},
      {"bmpsuite/g/rgb16.bmp", "bmpsuite/html/rgb16.png"},
      {"bmpsuite/g/rgb16bfdef.bmp", "bmpsuite/html/rgb16.png"},
      {"bmpsuite/g/rgb16-565.bmp", "bmpsuite/html/rgb16-565.png"},
      {"bmpsuite/g/rgb16-565pal.bmp", "bmpsuite/html/rgb16-565.png"},
      {"bmpsuite/q/rgb16faketrns.bmp", "bmpsuite/html/rgb16.png"},
      {"bmpsuite/q/rgb16-231.bmp", "bmpsuite/html/rgb16-231.png"},
      {"bmpsuite/q/rgb16-3103.bmp", "bmpsuite/html/rgb16-3103.png"},
      {"bmpsuite/q/rgba16-4444.bmp", "bmpsuite/html/rgba16-4444.png"},
      {"bmpsuite/q/rgba16-5551.bmp", "bmpsuite/html/rgba16-5551.png"},
      {"bmpsuite/q/rgba16-1924.bmp", "bmpsuite/html/rgba16-1924.png"},
      {"bmpsuite/b/rgb16-880.bmp", "bmpsuite/html/rgb16-880.png"},
      {"bmpsuite/g/rgb24.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/g/rgb24pal.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/q/rgb24largepal.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/q/rgb24prof.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/q/rgb24prof2.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/q/rgb24lprof.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/g/rgb32.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/g/rgb32bfdef.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/g/rgb32bf.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/q/rgb32h52.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/q/rgb32-xbgr.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/q/rgb32fakealpha.bmp", "bmpsuite/html/rgb24.png"},
      {"bmpsuite/q/rgb32-7187.bmp", "bmpsuite/html/rgb32-7187.png"},
      {"bmpsuite/q/rgba32-1.bmp", "bmpsuite/html/rgba32.png"},
      {"bmpsuite/q/rgba32-2.bmp", "bmpsuite/html/rgba32.png"},
      {"bmpsuite/q/rgba32-1010102.bmp", "bmpsuite/html/rgba32-1010102.png"},
      {"bmpsuite/q/rgba32-81284.bmp", "bmpsuite/html/rgba32-81284.png"},
      {"bmpsuite/q/rgba32-61754.bmp", "bmpsuite/html/rgba32-61754.png"},
      {"bmpsuite/q/rgba32abf.bmp", "bmpsuite/html/rgba32.png"},
      {"bmpsuite/q/rgba32h56.bmp", "bmpsuite/html/rgba32.png"},
  });
}

// Variants that we do not read, and the damaged files that the suite says are not pictures.
TEST(SuiteConformance, BmpSuiteFilesThatAreRefused) {
  SKIP_WITHOUT_SUITES();
  // Every file must exist and must come back null; the first absent file ends the list.
  ExpectRefused({
      "bmpsuite/q/pal1huffmsb.bmp",
      "bmpsuite/q/rgb24jpeg.bmp",
      "bmpsuite/q/rgb24png.bmp",
      "bmpsuite/q/rgba64.bmp",
      "bmpsuite/x/ba-bm.bmp",
      "bmpsuite/b/badbitcount.bmp",
      "bmpsuite/b/badfilesize.bmp",
      "bmpsuite/b/badheadersize.bmp",
      "bmpsuite/b/badpalettesize.bmp",
      "bmpsuite/b/badplanes.bmp",
      "bmpsuite/b/badrle.bmp",
      "bmpsuite/b/badrle4.bmp",
      "bmpsuite/b/badrle4bis.bmp",
      "bmpsuite/b/badrle4ter.bmp",
      "bmpsuite/b/badrlebis.bmp",
      "bmpsuite/b/badrleter.bmp",
      "bmpsuite/b/badwidth.bmp",
      "bmpsuite/b/reallybig.bmp",
      "bmpsuite/b/rletopdown.bmp",
      "bmpsuite/b/shortfile.bmp",
      "image-rs/tests/bad/bmp/Bad_unusual_extend_buffer_usage.bmp",
      "image-rs/tests/images/bmp/images/lenient/rle_overflow.bmp",
      "image-rs/tests/images/bmp/images/lenient/V5_A8_R8_G8_B8_Rgb_BadMask.bmp",
  });
}

TEST(SuiteConformance, ImageRsAsItsReferences) {
  SKIP_WITHOUT_SUITES();
  std::vector<Pair> pairs;
  std::vector<std::string> names;
  for (const char* name : {"Core_1_Bit.bmp",
                           "Core_4_Bit.bmp",
                           "Core_8_Bit.bmp",
                           "Info_1_Bit.bmp",
                           "Info_1_Bit_Top_Down.bmp",
                           "Info_4_Bit.bmp",
                           "Info_4_Bit_Top_Down.bmp",
                           "Info_8_Bit.bmp",
                           "Info_8_Bit_Top_Down.bmp",
                           "Info_A8_R8_G8_B8.bmp",
                           "Info_A8_R8_G8_B8_Top_Down.bmp",
                           "Info_R8_G8_B8.bmp",
                           "Info_R8_G8_B8_Top_Down.bmp",
                           "Info_X1_R5_G5_B5.bmp",
                           "Info_X1_R5_G5_B5_Top_Down.bmp",
                           "V3_A1_R5_G5_B5.bmp",
                           "V3_A1_R5_G5_B5_Top_Down.bmp",
                           "V3_A4_R4_G4_B4.bmp",
                           "V3_A4_R4_G4_B4_Top_Down.bmp",
                           "V3_R5_G6_B5.bmp",
                           "V3_R5_G6_B5_Top_Down.bmp",
                           "V3_X4_R4_G4_B4.bmp",
                           "V3_X4_R4_G4_B4_Top_Down.bmp",
                           "V3_X8_R8_G8_B8.bmp",
                           "V3_X8_R8_G8_B8_Top_Down.bmp",
                           "V4_A8_R8_G8_B8.bmp",
                           "V4_R5_G6_B5.bmp",
                           "V5_24_Bit.bmp",
                           "V5_A1_R5_G5_B5.bmp",
                           "V5_A8_R8_G8_B8_Rgb.bmp",
                           "pal2.bmp",
                           "pal2color.bmp",
                           "pal4rle.bmp",
                           "pal8badindex.bmp",
                           "pal8os2-hs.bmp",
                           "pal8os2-sz.bmp",
                           "pal8os2sp.bmp",
                           "pal8rle.bmp",
                           "pal8v4.bmp",
                           "pal8v5.bmp",
                           "rgb16-231.bmp",
                           "rgb16-565.bmp",
                           "rgb16.bmp",
                           "rgb24.bmp",
                           "rgb24prof.bmp",
                           "rgb24prof2.bmp",
                           "rgb24rle24.bmp",
                           "rgb32.bmp",
                           "rgb32bf.bmp",
                           "rgba16-1924.bmp",
                           "rgba32.bmp",
                           "rgba32abf.bmp"}) {
    names.push_back(std::string("bmp/images/") + name);
  }
  for (const char* name : {"bmp-24bpp-mask.ico", "bmp-32bpp-alpha.ico", "lenient-bpp.ico",
                           "multiple_entries_with_different_bit_depth.ico", "png-32bpp-alpha.ico",
                           "png_l8.ico", "png_rgb8.ico", "smile.ico", "two-entry-order-test.ico"}) {
    names.push_back(std::string("ico/images/") + name);
  }
  names.push_back("pbm/images/issue-794.pbm");
  names.push_back("pbm/images/narrow.pbm");
  std::vector<std::string> pictures;
  std::vector<std::string> references;
  for (const std::string& name : names) {
    // Each name gives the picture below images/ and the reference below reference/ with .png
    // appended, e.g. bmp/images/rgb24.bmp is compared against reference/bmp/images/rgb24.bmp.png.
    pictures.push_back("image-rs/tests/images/" + name);
    references.push_back("image-rs/tests/reference/" + name + ".png");
  }
  // pairs holds only c_str() pointers into pictures and references, so both vectors are filled
  // completely first; growing them afterwards could move their strings and leave the pointers
  // dangling.
  for (std::size_t i = 0; i < names.size(); ++i) {
    pairs.push_back({pictures[i].c_str(), references[i].c_str()});
  }
  ExpectTheReferencesLevels(pairs);
}

TEST(SuiteConformance, RustIcnsAsItsGoldenPictures) {
  SKIP_WITHOUT_SUITES();
  // Several single-size files share a golden picture, e.g. is32 and icp4 both go against
  // 16x16.png, and it32 and ic07 against 128x128.png.
  ExpectTheReferencesLevels({
      {"rust-icns/tests/icns/icon.icns", "rust-icns/tests/png/icon.png"},
      {"rust-icns/tests/icns/icm#.icns", "rust-icns/tests/png/icm#.png"},
      {"rust-icns/tests/icns/icm4.icns", "rust-icns/tests/png/icm4.png"},
      {"rust-icns/tests/icns/icm8.icns", "rust-icns/tests/png/icm8.png"},
      {"rust-icns/tests/icns/is32.icns", "rust-icns/tests/png/16x16.png"},
      {"rust-icns/tests/icns/il32.icns", "rust-icns/tests/png/32x32.png"},
      {"rust-icns/tests/icns/it32.icns", "rust-icns/tests/png/128x128.png"},
      {"rust-icns/tests/icns/icp4.icns", "rust-icns/tests/png/16x16.png"},
      {"rust-icns/tests/icns/icp5.icns", "rust-icns/tests/png/32x32.png"},
      {"rust-icns/tests/icns/ic07.icns", "rust-icns/tests/png/128x128.png"},
      {"rust-icns/tests/icns/ic11.icns", "rust-icns/tests/png/32x32.png"},
  });
  // JPEG 2000 alone: nothing we read.
  ExpectRefused({"rust-icns/tests/icns/ic12.icns", "pillow/Tests/images/pillow3.icns"});
}

// libXpm's good pixmaps load, the older forms as the same plaid as version 3; its invalid and
// out-of-memory ones are refused.
TEST(SuiteConformance, LibXpmAsItsOwnTestsSay) {
  SKIP_WITHOUT_SUITES();
  // Version 1, version 2 and the Lisp form of the plaid must give version 3's levels when read by
  // the same reader.
  ExpectTheReferencesLevels({
      {"libxpm/pixmaps/good/plaid-v1.xpm", "libxpm/pixmaps/good/plaid-v3.xpm"},
      {"libxpm/pixmaps/good/plaid-v2.xpm", "libxpm/pixmaps/good/plaid-v3.xpm"},
      {"libxpm/pixmaps/good/plaid-lisp.xpm", "libxpm/pixmaps/good/plaid-v3.xpm"},
  });
  // directory_iterator throws if the folder is absent and visits entries in no fixed order, so
  // each file is checked on its own.
  for (const auto& entry : fs::directory_iterator(SuitesDir() / "libxpm/pixmaps/good")) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_FALSE(Read(entry.path()).IsNull());
  }
  // Both folders are swept the same way, and each file in them must come back null.
  for (const char* folder : {"libxpm/pixmaps/invalid", "libxpm/pixmaps/no-mem"}) {
    for (const auto& entry : fs::directory_iterator(SuitesDir() / folder)) {
      SCOPED_TRACE(entry.path().string());
      EXPECT_TRUE(Read(entry.path()).IsNull());
    }
  }
}

}  // namespace
}  // namespace tonquil
