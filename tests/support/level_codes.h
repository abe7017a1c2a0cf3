#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/gray_table.h"

namespace tonquil::test {

// A table with a code for each of the 256 gray levels, so that text art gives every pixel's exact
// gray back: level L is written as the two letters 'A' + L / 16 and 'a' + L % 16.
std::string LevelCode(int level);
// The table as a file holds it, one code per CR LF line.
std::string LevelTableText();
// The table as loading gives it.
GrayLevels LevelTable();
// The level of every pixel of the text art, rows one after the other.
std::vector<int> LevelsOfArt(std::string_view art);

}  // namespace tonquil::test
