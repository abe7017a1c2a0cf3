#pragma once

#include <array>
#include <string>
#include <vector>

namespace tonquil {

class FontInk;

struct TableCheck {
  bool accepted = false;              // a conversion takes the table
  std::string verdict;                // the conversion's message when it refuses the table
  int levels = 0;                     // lines a conversion would read, at most 256
  std::vector<std::string> findings;  // "FILE:LINE: what", in line order
};

// Reads the table as a conversion does (the verdict is the conversion's own) and, line by line,
// finds every broken rule, repeated code and byte in a code that is not printable ASCII; with a
// font, also each code that is darker than the one before it. Throws GrayTableOpenError, and
// IoError when reading fails.
TableCheck CheckGrayTable(const std::string& fileName, FontInk* font);

}  // namespace tonquil
