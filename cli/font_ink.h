#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tonquil {

// A font that cannot be used for measuring; what() is the whole reason, such as "font not found".
struct FontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The size table make measures at: large enough that rounding at the glyph edges is a small part
// of each measure.
inline constexpr int kMeasuringPixelSize = 64;
// The sizes a font may be drawn at, as --font-size gives them.
inline constexpr int kMinFontPixelSize = 1;
inline constexpr int kMaxFontPixelSize = 256;

// Draws two-character codes as a monospace font draws them, each code in a cell two advances wide
// and one line high, and measures how much ink they take.
class FontInk {
 public:
  // `font`: a font file, or on Linux also a name that fontconfig knows ("DejaVu Sans Mono"),
  // drawn `pixelSize` pixels to the em (kMinFontPixelSize to kMaxFontPixelSize). Throws FontError
  // when it cannot be found or read, or is not monospace.
  explicit FontInk(const std::string& font, int pixelSize = kMeasuringPixelSize);
  ~FontInk();
  FontInk(const FontInk&) = delete;
  FontInk& operator=(const FontInk&) = delete;

  // The font file it reads, found by name where it was given one.
  const std::string& fileName() const;

  // The share of the cell that `code` covers, from 0 (blank) to 1 (solid). Codes are printable
  // ASCII bytes; any other byte counts as blank.
  double Ink(std::array<char, 2> code);

  // One character's cell in pixels: its advance, and the line's height; a code takes two.
  int advance() const;
  int lineHeight() const;
  // The family the font file names, such as "DejaVu Sans Mono".
  std::string familyName() const;
  // Whether the font has a glyph for `byte`; a space may go without one, as it draws nothing.
  bool Draws(char byte);
  // Draws `code` into `cell`: 2 * advance() by lineHeight() bytes, row by row, from 0 (blank) to
  // 255 (solid); where the two glyphs overlap their coverage adds up, and what reaches past the
  // cell is cut off, as Ink measures it.
  void Draw(std::array<char, 2> code, std::uint8_t* cell);

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace tonquil
