/*
 * Chooses gray levels from measured codes and turns them into table text. PickEvenLevels sorts the
 * candidates darkest first, spaces ink targets evenly between the extremes, and uses dynamic
 * programming to find the in-order choice whose summed distance to the targets is least.
 * GrayTableText then writes the chosen codes one to a line.
 */
#include "cli/table_maker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace tonquil {

std::vector<MeasuredCode> PickEvenLevels(std::vector<MeasuredCode> candidates, int levels) {
  const std::size_t count = candidates.size();
  const std::size_t wanted = static_cast<std::size_t>(levels);
  // The 0xFFFF bound keeps every candidate index within the 16-bit backtrack table.
  if (levels < 1 || count < wanted || count > 0xFFFF)
    throw std::invalid_argument("too few codes for the levels");
  // Darkest first; equal ink in byte order, so the choice never depends on the input's order.
  std::sort(candidates.begin(), candidates.end(), [](const MeasuredCode& a, const MeasuredCode& b) {
    if (a.ink != b.ink) return a.ink > b.ink;
    return std::lexicographical_compare(
        a.code.begin(), a.code.end(), b.code.begin(), b.code.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
  });
  const double darkest = candidates.front().ink;
  const double lightest = candidates.back().ink;
  const auto target = [&](std::size_t level) {
    // Example: darkest 0.5, lightest 0.1 and three levels give targets 0.5, 0.3 and 0.1; a single
    // level takes the darkest and avoids dividing by zero.
    return wanted == 1 ? darkest
                       : darkest - (darkest - lightest) * static_cast<double>(level) /
                                       static_cast<double>(wanted - 1);
  };

  // cost[j]: the least total distance of levels 0..i with level i on candidate j; `from` keeps
  // the candidate of level i - 1 that gave it.
  constexpr double kNone = std::numeric_limits<double>::infinity();
  std::vector<double> cost(count), next(count);
  // At most 95 * 95 candidates, so an index fits 16 bits.
  std::vector<std::vector<std::uint16_t>> from(wanted, std::vector<std::uint16_t>(count, 0));
  for (std::size_t j = 0; j < count; ++j) cost[j] = std::abs(candidates[j].ink - target(0));
  for (std::size_t i = 1; i < wanted; ++i) {
    double best = kNone;
    std::size_t bestAt = 0;
    for (std::size_t j = 0; j < count; ++j) {
      next[j] = kNone;
      // best is the least cost among candidates before j, so each level lands strictly after the
      // previous one and no code is picked twice; the strict < keeps the earliest of equal costs.
      if (j > 0 && cost[j - 1] < best) {
        best = cost[j - 1];
        bestAt = j - 1;
      }
      // For level i, the first i candidates have nothing before them and stay at infinity.
      if (best < kNone) {
        next[j] = best + std::abs(candidates[j].ink - target(i));
        from[i][j] = static_cast<std::uint16_t>(bestAt);
      }
    }
    std::swap(cost, next);
  }
  std::size_t at =
      static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
  std::vector<MeasuredCode> chosen(wanted);
  // Walks from the last level back to the first, each step following the candidate the previous
  // level came from.
  for (std::size_t i = wanted; i-- > 0;) {
    chosen[i] = candidates[at];
    at = from[i][at];
  }
  return chosen;
}

std::string GrayTableText(const std::vector<MeasuredCode>& levels) {
  std::string text;
  for (const MeasuredCode& level : levels) {
    char ink[32];
    // Example: the code ## with ink 0.4567 gives the line "## ink 45.67%".
    std::snprintf(ink, sizeof ink, " ink %.2f%%\n", 100 * level.ink);
    text.append(level.code.data(), 2);
    text += ink;
  }
  return text;
}

}  // namespace tonquil
