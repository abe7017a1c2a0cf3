// Our XPM reader on every form that libXpm reads, and on headers that claim more than the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "picture/picture_load_error.h"
#include "picture/rgb_picture.h"
#include "picture/xpm_reader.h"

namespace tonquil {
namespace {

// Views the text's own bytes without copying, so the string must outlive the span; each case
// passes c.text, which lives through the whole loop.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// 3 x 2: red, green, none / green, none, red, with two characters a pixel.
const std::vector<std::uint32_t> kPixels = {0xFFFF0000, 0xFF00FF00, 0x00FFFFFF,
                                            0xFF00FF00, 0x00FFFFFF, 0xFFFF0000};

TEST(ReadXpm, ReadsTheFormsOfEveryVersion) {
  // One 3 x 2 picture in four spellings. XPM2 puts the m key before c and adds an s key. The Lisp
  // form adds a hot spot and an extension block after the rows. Version 1 gives keys and colours
  // as separate strings, with the sizes in #define lines. The ".." key, None, must read as
  // 0x00FFFFFF, transparent white.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"XPM3",
       "/* XPM */\nstatic char *x[] = {\n/* values */\n\"3 2 3 2\",\n\"r  c red\",\n"
       "\"g  c #00FF00 m black\",\n\".. c None\",\n\"r g ..\",\n\"g ..r \"\n};\n"},
      {"XPM2, with comment lines",
       "! XPM2\n3 2 3 2\n! colors\nr  c red\ng \tm black c #00FF00 s line\n.. c None\n! pixels\n"
       "r g ..\ng ..r \n"},
      {"Lisp, with a hot spot and an extension",
       "; XPM2 Lisp\n(setq x (\n; values\n\"3 2 3 2 0 0 XPMEXT\",\n\"r  c red\",\n"
       "\"g  c #00FF00\",\n\".. c None\",\n\"r g ..\",\n\"g ..r \"\n\"XPMEXT e d\",\n"
       "\"XPMENDEXT\"\n))\n"},
      {"version 1",
       "#define x_format 1\n#define x_width 3\n#define x_height 2\n#define x_ncolors 3\n"
       "#define x_chars_per_pixel 2\nstatic char *x_colors[] = {\n\"r \", \"red\",\n"
       "\"g \", \"#00FF00\",\n\"..\", \"None\"\n};\nstatic char *x_pixels[] = {\n\"r g ..\",\n"
       "\"g ..r \"\n};\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RgbPicture picture = ReadXpm(Bytes(c.text));
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    // The six pixels in row order, each as 0xAARRGGBB.
    EXPECT_EQ(std::vector<std::uint32_t>(picture.pixels.get(), picture.pixels.get() + 6), kPixels);
  }
}

TEST(ReadXpm, RefusesDamageAndCountsTheFileCannotHold) {
  // Counts of 400000000 in a file of a few dozen bytes must be refused because the file cannot
  // hold them. 16384 x 16384 is exactly the size limit, so that case is refused only for its one
  // short row. 4294967293 is larger than any signed 32-bit value.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"more colours than the file has bytes",
       "/* XPM */\n{\"1 1 400000000 1\",\n\"a c red\",\n\"a\"};\n"},
      {"more rows than the file has bytes",
       "/* XPM */\n{\"1 400000000 1 1\",\n\"a c red\",\n\"a\"};\n"},
      {"rows wider than the file", "/* XPM */\n{\"16384 16384 1 1\",\n\"a c red\",\n\"a\"};\n"},
      {"a width of 0", "/* XPM */\n{\"0 1 1 1\",\n\"a c red\",\n\"\"};\n"},
      {"more characters a pixel than we take",
       "/* XPM */\n{\"1 1 1 9\",\n\"aaaaaaaaa c red\",\n"
       "\"aaaaaaaaa\"};\n"},
      {"a colour X11 does not know", "/* XPM */\n{\"1 1 1 1\",\n\"a c nosuchcolour\",\n\"a\"};\n"},
      {"a pixel of no colour", "/* XPM */\n{\"1 1 1 1\",\n\"a c red\",\n\"b\"};\n"},
      {"a row missing", "/* XPM */\n{\"1 2 1 1\",\n\"a c red\",\n\"a\"};\n"},
      {"a comment without its end", "/* XPM */\n{\"1 1 1 1\",\n\"a c red\",\n/* \"a\"};\n"},
      {"another name in the first comment", "/* XPM2 */\n{\"1 1 1 1\",\n\"a c red\",\n\"a\"};\n"},
      {"version 1 that says it is another",
       "#define x_format 2\n#define x_width 1\n#define x_height 1\n#define x_ncolors 1\n"
       "#define x_chars_per_pixel 1\nstatic char *x_colors[] = {\"a\", \"red\"};\n"
       "static char *x_pixels[] = {\"a\"};\n"},
      {"version 1 of a height beyond any number",
       "#define x_format 1\n#define x_width 0\n#define x_height 4294967293\n#define x_ncolors 1\n"
       "#define x_chars_per_pixel 1\nstatic char *x_colors[] = {\"a\", \"red\"};\n"
       "static char *x_pixels[] = {\"a\"};\n"},
      {"version 1 without its pixels",
       "#define x_format 1\n#define x_width 1\n#define x_height 1\n#define x_ncolors 1\n"
       "#define x_chars_per_pixel 1\nstatic char *x_colors[] = {\"a\", \"red\"};\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A returned picture, or an exception of any other type, fails the case.
    EXPECT_THROW(ReadXpm(Bytes(c.text)), PictureLoadError);
  }
}

}  // namespace
}  // namespace tonquil
