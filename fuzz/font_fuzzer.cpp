// Feeds arbitrary bytes as the font of `table make`: every printable ASCII character is measured
// beside itself and beside 'M' on both sides (so glyphs also overlap and leave their half), and a
// table is picked from what was measured. A font may be refused; one that is taken must give every
// code an ink from 0 to 1 and a table of the levels asked for.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/font_ink.h"
#include "cli/table_maker.h"
#include "fuzz/scratch_file.h"

namespace {

constexpr int kLevels = 16;

void Measure(tonquil::FontInk& font, std::array<char, 2> code,
             std::vector<tonquil::MeasuredCode>& measured) {
  const double ink = font.Ink(code);
  if (!(ink >= 0 && ink <= 1)) tonquil::fuzz::Fail("ink outside 0 to 1");
  measured.push_back({code, ink});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = tonquil::fuzz::ScratchPath("font.ttf");
  tonquil::fuzz::WriteInput(path, data, size);
  try {
    tonquil::FontInk font(path);
    std::vector<tonquil::MeasuredCode> measured;
    for (char c = 0x20; c < 0x7F; ++c) {
      Measure(font, {c, c}, measured);
      if (c == 'M') continue;
      Measure(font, {c, 'M'}, measured);
      Measure(font, {'M', c}, measured);
    }
    const std::vector<tonquil::MeasuredCode> levels = tonquil::PickEvenLevels(measured, kLevels);
    if (levels.size() != kLevels) tonquil::fuzz::Fail("a table of the wrong length");
    for (std::size_t i = 1; i < levels.size(); ++i) {
      if (levels[i].ink > levels[i - 1].ink) tonquil::fuzz::Fail("levels not darkest first");
    }
    if (tonquil::GrayTableText(levels).empty()) tonquil::fuzz::Fail("an empty table");
  } catch (const tonquil::FontError&) {
    // Refused with its reason: what a bad font must get.
  }
  return 0;
}
