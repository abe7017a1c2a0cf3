// The converter scales rows as they arrive and passes each on before the next is made, in
// batches whose ends fall anywhere in a run of repeated rows: its text art must still be that of
// the whole picture scaled by the rule and converted at once.
#include "cli/strip_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "convert/text_writer.h"
#include "convert/toned_pass.h"
#include "tests/support/plain_readings.h"
#include "tests/support/test_files.h"

namespace tonquil {
namespace {

using test::Pixels;

GrayLevels FiveLevels() {
  GrayLevels levels;
  for (const char* code : {"@@", "##", "++", "..", "  "}) {
    GrayCode& entry = levels.GrayTable[static_cast<std::size_t>(++levels.MaxLevel)];
    entry.bytes = {code[0], code[1]};
    entry.length = 2;
  }
  return levels;
}

// Every row an ArtOutput is handed, as text with the window's line ends, and its pixels.
class RecordedArt : public ArtOutput {
 public:
  void Start(PictureSize) override {}
  void Row(const char* codes, const std::uint32_t* rowPixels, std::int64_t width) override {
    text.append(codes, static_cast<std::size_t>(2 * width));
    text += "\r\n";
    pixels.insert(pixels.end(), rowPixels, rowPixels + width);
  }
  void Finish() override {}

  std::string text;
  Pixels pixels;
};

// What the conversion of the scaled picture in one piece gives: the plain readings where there
// is one, the ordered pattern's own pass over all rows at once (it carries only the row number).
std::string Expected(const Pixels& scaled, PictureSize size, const GrayLevels& levels,
                     const ToneSettings& tone, const test::ScratchDir& dir) {
  if (tone.dither == Dither::kNone) return test::PlainArt(scaled, size, levels);
  if (tone.dither == Dither::kFloydSteinberg) {
    return test::PlainDiffusion(scaled, size, levels, tone);
  }
  const std::string path = dir.Path("expected.txt");
  TextWriter output(path);
  Pixels rows = scaled;
  TonedPass(levels, tone, GrayRange{}, size.width)
      .Convert(PixelView{rows.data(), size.width, size.height, size.width}, output);
  output.Close();
  return test::ReadFile(path);
}

// Hands `strips` to the converter in strips of uneven heights, as the decoders do: `firstRows`
// rows, then one row more each time, back to one after `tallest`. The converter may repaint them.
void ConvertInStrips(StripConverter& converter, Pixels strips, PictureSize from,
                     std::int64_t firstRows, std::int64_t tallest) {
  for (std::int64_t y = 0, rows = firstRows; y < from.height;
       y += rows, rows = rows % tallest + 1) {
    rows = std::min(rows, from.height - y);
    converter.Convert(PixelView{strips.data() + y * from.width, from.width, rows, from.width});
  }
}

TEST(StripConverter, StreamedScalingGivesTheArtOfThePictureScaledWhole) {
  struct Case {
    PictureSize from;
    PictureSize to;
  };
  const Case cases[] = {
      {{2, 2}, {1000, 300}},   // runs of 150 repeats across batches of 65 rows
      {{3, 2}, {65535, 5}},    // the widest: a batch of one row
      {{1, 1}, {7, 4000}},     // one source row completes every output row
      {{1, 3}, {2, 65535}},    // the tallest
      {{300, 7}, {100, 701}},  // columns shrink while rows repeat
      {{7, 300}, {701, 100}},  // columns repeat while rows shrink
      {{301, 203}, {150, 101}}, {{64, 64}, {1, 1}}, {{5, 3}, {5, 3}},  // not scaled at all
  };
  ToneSettings plain;
  ToneSettings diffused;
  diffused.dither = Dither::kFloydSteinberg;
  ToneSettings ordered;
  ordered.dither = Dither::kOrdered;
  const GrayLevels levels = FiveLevels();
  std::mt19937 random(27);
  for (const Case& c : cases) {
    Pixels source(static_cast<std::size_t>(c.from.width * c.from.height));
    for (std::uint32_t& p : source) p = static_cast<std::uint32_t>(random()) | 0xFF000000u;
    const Pixels scaled = test::PlainScaled(source, c.from, c.to);
    for (const ToneSettings* tone : {&plain, &diffused, &ordered}) {
      SCOPED_TRACE(testing::Message()
                   << c.from.width << "x" << c.from.height << " to " << c.to.width << "x"
                   << c.to.height << ", dither " << static_cast<int>(tone->dither));
      test::ScratchDir dir;
      const std::string path = dir.Path("art.txt");
      {
        TextWriter output(path);
        StripConverter converter(levels, c.from, c.to, output, *tone);
        ConvertInStrips(converter, source, c.from, 1, 4);
        output.Close();
      }
      const std::string expected = Expected(scaled, c.to, levels, *tone, dir);
      EXPECT_EQ(test::ReadFile(path), expected);
      // Handed to an ArtOutput, the same codes row by row, each with the pixels it stands for.
      RecordedArt art;
      StripConverter converter(levels, c.from, c.to, art, *tone);
      ConvertInStrips(converter, source, c.from, 3, 5);
      EXPECT_TRUE(art.text == expected);
      EXPECT_TRUE(art.pixels == scaled);
    }
  }
}

}  // namespace
}  // namespace tonquil
