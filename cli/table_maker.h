#pragma once

#include <array>
#include <string>
#include <vector>

namespace tonquil {

struct MeasuredCode {
  std::array<char, 2> code{};
  double ink = 0;  // the share of its cell it covers, 0 to 1
};

// Picks `levels` different codes from `candidates`, darkest (most ink) first, whose ink lies as
// close as the candidates allow to evenly spaced steps from the darkest candidate to the
// lightest: the sum of the distances is the least of any choice in that order. Needs at least
// `levels` candidates; the same candidates give the same choice.
std::vector<MeasuredCode> PickEvenLevels(std::vector<MeasuredCode> candidates, int levels);

// The table file: one code a line, then its measured ink, LF line ends.
std::string GrayTableText(const std::vector<MeasuredCode>& levels);

}  // namespace tonquil
