/*
 * Defines a two-letter code for each of the 256 gray levels and builds the matching table, both as
 * file text and as a loaded GrayLevels. It also reads pixel levels back from text art written with
 * that table.
 */
#include "tests/support/level_codes.h"

namespace tonquil::test {

std::string LevelCode(int level) {
  // For example, level 200 gives 'A' + 12 and 'a' + 8, which is "Mi".
  return {static_cast<char>('A' + level / 16), static_cast<char>('a' + level % 16)};
}

std::string LevelTableText() {
  std::string table;
  for (int level = 0; level < 256; ++level) table += LevelCode(level) + "\r\n";
  return table;
}

GrayLevels LevelTable() {
  GrayLevels levels;
  for (int level = 0; level < 256; ++level) {
    const std::string code = LevelCode(level);
    levels.GrayTable[static_cast<std::size_t>(level)] = {{code[0], code[1]}, 2};
  }
  levels.MaxLevel = 255;
  return levels;
}

std::vector<int> LevelsOfArt(std::string_view art) {
  std::vector<int> levels;
  // Codes and CR LF pairs are both two characters, so stepping by two and skipping the CR LF pairs
  // keeps the reading aligned. A trailing odd character is ignored.
  for (std::size_t at = 0; at + 1 < art.size(); at += 2) {
    if (art[at] == '\r') continue;  // a row's CR LF
    levels.push_back((art[at] - 'A') * 16 + (art[at + 1] - 'a'));
  }
  return levels;
}

}  // namespace tonquil::test
