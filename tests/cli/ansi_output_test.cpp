// The terminal's text art: what a terminal shows for each code is its pixel's colour or the
// nearest the palette holds, and without the escapes the bytes are the plain text's.
#include "cli/ansi_output.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/written_art.h"

namespace tonquil {
namespace {

using test::Art;

// Runs the shared art writer with an ANSI output in the given colour mode and returns the bytes
// written, with CRLF line ends unless told otherwise.
std::string Written(const Art& art, AnsiColours colours, LineEnd lineEnd = LineEnd::kCrLf) {
  return test::WrittenArt(art, lineEnd,
                          [&](TextWriter& writer) { return MakeAnsiOutput(writer, colours); });
}

// Colours are 0xRRGGBB: 0x09630A, for instance, is sent as 9;99;10.
constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGray = 0x808080, kBlack = 0,
                        kWhite = 0xFFFFFF;

TEST(AnsiOutput, EscapesOnlyWhereTheColourChangesAndResetsEachLine) {
  struct Case {
    const char* what;
    Art art;
    AnsiColours colours;
    LineEnd lineEnd;
    std::string expected;
  };
  // Each pixel covers two bytes of its row's codes, so five pixels go with ten code bytes. An
  // escape comes before a run only when its colour, or in the palette its entry, differs from the
  // last one, and every line ends in a reset before its line end.
  const Case cases[] = {
      {"true colour, runs",
       {{"@@..##++  "}, {{kRed, kRed, kBlue, kBlue, kRed}}},
       AnsiColours::kTrueColour,
       LineEnd::kCrLf,
       "\x1b[38;2;255;0;0m@@..\x1b[38;2;0;0;255m##++\x1b[38;2;255;0;0m  \x1b[0m\r\n"},
      {"every line starts its colour again after the reset",
       {{"@@", "@@"}, {{kRed}, {kRed}}},
       AnsiColours::kTrueColour,
       LineEnd::kLf,
       "\x1b[38;2;255;0;0m@@\x1b[0m\n\x1b[38;2;255;0;0m@@\x1b[0m\n"},
      {"the digits of every channel",
       {{"ab"}, {{0x09630A}}},
       AnsiColours::kTrueColour,
       LineEnd::kLf,
       "\x1b[38;2;9;99;10mab\x1b[0m\n"},
      {"the palette's cube, its corners and its gray ramp",
       {{"aabbccddee"}, {{kRed, kBlack, kWhite, kGray, 0x5F87AF}}},
       AnsiColours::kPalette256,
       LineEnd::kCrLf,
       "\x1b[38;5;196maa\x1b[38;5;16mbb\x1b[38;5;231mcc\x1b[38;5;244mdd\x1b[38;5;67mee"
       "\x1b[0m\r\n"},
      {"colours of one palette entry send it once",
       {{"aabbcc"}, {{0xFA0000, 0xFF0500, kBlue}}},
       AnsiColours::kPalette256,
       LineEnd::kLf,
       "\x1b[38;5;196maabb\x1b[38;5;21mcc\x1b[0m\n"},
      {"codes go as they are, whatever their bytes",
       {{std::string("\x1b\0\r\n\xC3\xA9", 6)}, {{kBlack, kBlack, kBlack}}},
       AnsiColours::kPalette256,
       LineEnd::kLf,
       std::string("\x1b[38;5;16m\x1b\0\r\n\xC3\xA9\x1b[0m\n", 21)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.art, c.colours, c.lineEnd), c.expected) << c.what;
  }
}

TEST(AnsiOutput, ColourTermChoosesTheColours) {
  struct Case {
    const char* colorterm;
    AnsiColours expected;
  };
  // Only the exact values truecolor and 24bit select 24-bit colour; unset, empty and any other
  // value, even the spelling truecolour, give the palette.
  const Case cases[] = {
      {nullptr, AnsiColours::kPalette256},     {"", AnsiColours::kPalette256},
      {"truecolor", AnsiColours::kTrueColour}, {"24bit", AnsiColours::kTrueColour},
      {"yes", AnsiColours::kPalette256},       {"truecolour", AnsiColours::kPalette256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiColoursFor(c.colorterm), c.expected) << (c.colorterm ? c.colorterm : "unset");
  }
}

// The colours of the palette's entries 16 to 255 as terminals define them.
std::uint32_t PaletteColour(int entry) {
  // Entries 232 to 255 are a gray ramp stepping by 10 from 8: entry 244 gives 8 + 10 * 12 = 128,
  // which is kGray.
  if (entry >= 232) {
    const auto gray = static_cast<std::uint32_t>(8 + 10 * (entry - 232));
    return gray << 16 | gray << 8 | gray;
  }
  const int levels[6] = {0, 95, 135, 175, 215, 255};
  // Entries 16 to 231 are a 6x6x6 cube with red in the highest digit: entry 67 is cube 51, digits
  // 1, 2, 3, so levels 95, 135, 175 make 0x5F87AF.
  const int cube = entry - 16;
  return static_cast<std::uint32_t>(levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 |
                                    levels[cube % 6]);
}

// Squared distance in RGB, summed over the three channels: 0xFA0000 and 0xFF0000 are 25 apart.
int Distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

// Random art, read back as a terminal would: the bytes without escapes are the codes with line
// ends, and each code's colour is its pixel's, or a palette entry no farther from it than any.
TEST(AnsiOutput, ATerminalShowsEachCodeInItsPixelsColour) {
  // A fixed seed draws the same art on every run, so a failure repeats.
  std::mt19937 random(29);
  for (const AnsiColours colours : {AnsiColours::kTrueColour, AnsiColours::kPalette256}) {
    Art art;
    std::string plain;
    // Rows longer than the block the writer fills at once.
    const int width = 3500;
    for (int y = 0; y < 12; ++y) {
      std::string codes;
      std::vector<std::uint32_t> pixels;
      for (int x = 0; x < width; ++x) {
        // Runs of one colour beside colours that change at every code.
        pixels.push_back(random() % 3 == 0 && x > 0 ? pixels.back() : random() & 0xFFFFFF);
        // Code bytes run from '!' to 'z', so none is an escape or line-end byte and the reader
        // below can tell them apart.
        codes += static_cast<char>('!' + random() % 90);
        codes += static_cast<char>('!' + random() % 90);
      }
      plain += codes + "\r\n";
      art.codes.push_back(codes);
      art.pixels.push_back(pixels);
    }
    const std::string written = Written(art, colours);

    // Reads the output as a terminal would: escapes set or clear the current colour and are
    // dropped, and every other byte is kept, each one but line ends recorded with that colour.
    std::string stripped;
    std::vector<std::uint32_t> shown;  // the colour of each byte of `stripped` but line ends
    std::uint32_t current = 0;
    bool coloured = false;
    // Only a reset, a 24-bit foreground or a palette foreground may appear; anything else fails
    // the match below.
    const std::regex escape("\x1b\\[(?:0|38;2;(\\d+);(\\d+);(\\d+)|38;5;(\\d+))m");
    for (std::size_t at = 0; at < written.size();) {
      std::smatch match;
      if (written[at] == '\x1b') {
        ASSERT_TRUE(std::regex_search(written.begin() + static_cast<std::ptrdiff_t>(at),
                                      written.end(), match, escape,
                                      std::regex_constants::match_continuous))
            << written.substr(at, 20);
        if (match[1].matched) {
          current = static_cast<std::uint32_t>(std::stoi(match[1]) << 16 |
                                               std::stoi(match[2]) << 8 | std::stoi(match[3]));
        } else if (match[4].matched) {
          current = PaletteColour(std::stoi(match[4]));
        }
        // A reset leaves no colour in force, so any code before the next colour escape fails the
        // check below.
        coloured = match[1].matched || match[4].matched;
        at += static_cast<std::size_t>(match.length());
        continue;
      }
      if (written[at] == '\r' || written[at] == '\n') {
        ASSERT_FALSE(coloured) << "no reset before the line end at " << at;
      } else {
        ASSERT_TRUE(coloured) << "a code in no colour at " << at;
        shown.push_back(current);
      }
      stripped += written[at++];
    }
    // With the escapes removed, the bytes must be exactly the codes with CRLF line ends.
    ASSERT_EQ(stripped, plain);

    // byte walks shown two entries per pixel, matching the two code bytes each pixel carries.
    std::size_t byte = 0;
    for (const auto& row : art.pixels) {
      for (const std::uint32_t pixel : row) {
        for (int half = 0; half < 2; ++half, ++byte) {
          if (colours == AnsiColours::kTrueColour) {
            ASSERT_EQ(shown[byte], pixel);
          } else {
            // In the palette, a tie between equally near entries passes, because only the distance
            // of the shown colour is compared with the least distance over entries 16 to 255.
            int nearest = Distance(pixel, PaletteColour(16));
            for (int entry = 17; entry < 256; ++entry) {
              nearest = std::min(nearest, Distance(pixel, PaletteColour(entry)));
            }
            ASSERT_EQ(Distance(pixel, shown[byte]), nearest) << std::hex << pixel;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tonquil
