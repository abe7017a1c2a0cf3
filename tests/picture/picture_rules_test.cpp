// The toolkit-free rules and readers, built and run without Qt as the Windows build uses them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/byte_source.h"
#include "picture/picture_format.h"
#include "picture/picture_load_error.h"
#include "picture/pnm_reader.h"
#include "picture/rgb_picture.h"
#include "picture/x11_colours.h"
#include "picture/xpm_reader.h"

namespace tonquil {
namespace {

// The span views the string's own bytes without copying, so the string must stay alive for as long
// as the span is read; every caller here keeps it in a named local.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The format comes from the text after the last dot of the final path component, compared without
// regard to case. A dot in a folder name, a trailing dot, a trailing slash or a later extension
// all give kUnknown.
TEST(PictureRules, FormatOfFileNameReadsTheOwnNamesExtension) {
  const std::pair<const char*, PictureFormat> cases[] = {
      {"photo.jpg", PictureFormat::kJpeg},
      {"PHOTO.JPG", PictureFormat::kJpeg},
      {"/home/u/my.pictures/Photo.Png", PictureFormat::kPng},
      {"icon.ICNS", PictureFormat::kIcns},
      {"a.pbm", PictureFormat::kPnm},
      {"a.PGM", PictureFormat::kPnm},
      {"x.jfif", PictureFormat::kJpeg},
      {"bild-\xC3\xA4.xpm", PictureFormat::kXpm},  // UTF-8 in the name
      {"my.pictures/picture", PictureFormat::kUnknown},
      {"picture.", PictureFormat::kUnknown},
      {"picture", PictureFormat::kUnknown},
      {"png", PictureFormat::kUnknown},
      {"picture.png.txt", PictureFormat::kUnknown},
      {"icon.icn\xC5\xBF", PictureFormat::kUnknown},  // a long s does not fold to s
      {"", PictureFormat::kUnknown},
      {"folder.png/", PictureFormat::kUnknown},
  };
  for (const auto& [name, format] : cases) {
    EXPECT_EQ(FormatOfFileName(name), format) << name;
  }
}

TEST(PictureRules, X11ColourNamesIgnoreCaseAndSpaces) {
  EXPECT_EQ(X11Colour("red"), 0xFF0000u);
  EXPECT_EQ(X11Colour("Light Sky Blue"), 0x87CEFAu);
  EXPECT_EQ(X11Colour("LightSkyBlue"), 0x87CEFAu);
  EXPECT_EQ(X11Colour("gray"), 0xBEBEBEu);  // X11's gray, not the web's
  EXPECT_EQ(X11Colour("grey50"), 0x7F7F7Fu);
  EXPECT_EQ(X11Colour("navajo white"), 0xFFDEADu);
  EXPECT_EQ(X11Colour("notacolour"), std::nullopt);
  EXPECT_EQ(X11Colour(""), std::nullopt);
}

// The picture is three columns by two rows. None becomes transparent white (alpha 0, RGB FFFFFF)
// and the named and hex colours become opaque, so the six words in reading order follow the rows
// ".rb" and "br.".
TEST(PictureRules, XpmKeepsTransparencyForTheCaller) {
  const std::string xpm =
      "/* XPM */\nstatic char *x[] = {\n\"3 2 3 1\",\n\". c None\",\n\"r c #F00\",\n"
      "\"b c blue\",\n\".rb\",\n\"br.\"\n};\n";
  RgbPicture picture = ReadXpm(Bytes(xpm));
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  EXPECT_TRUE(picture.hasAlpha);
  const std::vector<std::uint32_t> pixels(picture.pixels.get(), picture.pixels.get() + 6);
  EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0x00FFFFFF, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF,
                                                0xFFFF0000, 0x00FFFFFF}));
  // MakeOpaque raises the alpha byte and clears hasAlpha, so the transparent white of the first
  // pixel becomes opaque white.
  MakeOpaque(picture);
  EXPECT_FALSE(picture.hasAlpha);
  EXPECT_EQ(picture.pixels[0], 0xFFFFFFFFu);
}

TEST(PictureRules, PnmReadsFromMemory) {
  // A raw graymap two pixels wide: sample 0 reads as black and 0x80 as level 128 on every channel.
  const std::string pgm = std::string("P5 2 1 255\n") + '\x00' + '\x80';
  MemoryByteSource source(Bytes(pgm));
  const RgbPicture picture = ReadPnm(source);
  EXPECT_FALSE(picture.hasAlpha);
  EXPECT_EQ(picture.pixels[0], 0xFF000000u);
  EXPECT_EQ(picture.pixels[1], 0xFF808080u);
  const std::string cut = pgm.substr(0, pgm.size() - 1);  // the source only views its bytes
  MemoryByteSource shortSource(Bytes(cut));
  EXPECT_THROW(ReadPnm(shortSource), PictureLoadError);
}

}  // namespace
}  // namespace tonquil
