#include "picture/mac_palettes.h"

namespace tonquil {
namespace {

std::array<std::uint32_t, 256> Build256() {
  std::array<std::uint32_t, 256> table{};
  std::size_t next = 0;
  // A 6 x 6 x 6 cube from white down, without its black corner.
  for (std::uint32_t r = 6; r-- > 0;) {
    for (std::uint32_t g = 6; g-- > 0;) {
      for (std::uint32_t b = 6; b-- > 0;) {
        if (r + g + b == 0) continue;
        table[next++] = (r * 0x33) << 16 | (g * 0x33) << 8 | b * 0x33;
      }
    }
  }
  // Ramps of red, green, blue and gray through the levels that the cube leaves out; black last.
  constexpr std::uint32_t kRamp[] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
  for (const std::uint32_t shift : {16, 8, 0}) {
    for (const std::uint32_t level : kRamp) table[next++] = level << shift;
  }
  for (const std::uint32_t level : kRamp) table[next++] = level * 0x010101u;
  table[next] = 0x000000;
  return table;
}

}  // namespace

const std::array<std::uint32_t, 16>& MacPalette16() {
  static const std::array<std::uint32_t, 16> kTable = {
      0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
      0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000,
  };
  return kTable;
}

const std::array<std::uint32_t, 256>& MacPalette256() {
  static const std::array<std::uint32_t, 256> kTable = Build256();
  return kTable;
}

}  // namespace tonquil
