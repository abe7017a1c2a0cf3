#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>

namespace tonquil {

// A font that cannot be used for measuring; what() is the whole reason, such as "font not found".
struct FontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Measures how much ink two-character codes take as a monospace font draws them, each code in a
// cell two advances wide and one line high.
class FontInk {
 public:
  // `font`: a font file, or on Linux also a name that fontconfig knows ("DejaVu Sans Mono").
  // Throws FontError when it cannot be found or read, or is not monospace.
  explicit FontInk(const std::string& font);
  ~FontInk();
  FontInk(const FontInk&) = delete;
  FontInk& operator=(const FontInk&) = delete;

  // The font file it reads, found by name where it was given one.
  const std::string& fileName() const;

  // The share of the cell that `code` covers, from 0 (blank) to 1 (solid). Codes are printable
  // ASCII bytes; any other byte counts as blank.
  double Ink(std::array<char, 2> code);

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace tonquil
