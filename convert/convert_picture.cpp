#include "convert/convert_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "base/avx2.h"
#include "convert/channel_sum.h"
#include "convert/fatal_errors.h"
#include "platform/io_error.h"

namespace tonquil {
namespace {

constexpr int kMaxSum = 3 * 255;

// Everything the inner loop needs, looked up by r + g + b so no pixel pays for a division.
struct SumTables {
  std::array<std::array<char, 2>, kMaxSum + 1> code;
  std::array<std::uint32_t, kMaxSum + 1> gray;
};

SumTables BuildSumTables(const GrayLevels& levels) {
  SumTables tables{};
  for (int sum = 0; sum <= kMaxSum; ++sum) {
    const int gray = sum / 3;
    const int index = gray * levels.MaxLevel / 255;
    const auto& bytes = levels.GrayTable[static_cast<std::size_t>(index)].bytes;
    tables.code[sum] = bytes;
    tables.gray[sum] = 0xFF000000u | static_cast<std::uint32_t>(gray) * 0x010101u;
  }
  return tables;
}

#ifdef TONQUIL_AVX2
// The vector pass divides by 3 as a multiply keeping the high 16 bits; exact over every sum.
constexpr bool ThirdByMultiplyIsExact() {
  for (int sum = 0; sum <= kMaxSum; ++sum) {
    if ((sum * 21846) >> 16 != sum / 3) return false;
  }
  return true;
}
static_assert(ThirdByMultiplyIsExact());

// Eight pixels a step: sums and grays computed together, then the codes looked up one by one,
// which is faster here than a gather. Returns how many pixels it did.
__attribute__((target("avx2"))) std::int64_t ConvertRunAvx2(std::uint32_t* pixels,
                                                            std::int64_t count, char* out,
                                                            const SumTables& tables) {
  const __m256i third = _mm256_set1_epi32(21846);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  alignas(32) std::uint32_t sums[8];
  std::int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    auto* where = reinterpret_cast<__m256i*>(pixels + i);
    const __m256i pixel = _mm256_loadu_si256(where);
    const __m256i sum = ChannelSumsOfEight(pixel);
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), sum);
    for (int k = 0; k < 8; ++k) std::memcpy(out + 2 * (i + k), tables.code[sums[k]].data(), 2);
    // Sums fit 16 bits, so a high-half multiply by 65536 / 3 rounded up divides exactly.
    const __m256i gray = _mm256_mulhi_epu16(sum, third);
    const __m256i repaint = _mm256_or_si256(_mm256_or_si256(gray, _mm256_slli_epi32(gray, 8)),
                                            _mm256_slli_epi32(gray, 16));
    _mm256_storeu_si256(where, _mm256_or_si256(repaint, opaque));
  }
  return i;
}
#endif

}  // namespace

std::string OutputNameFromText(const std::string& utf8Text) { return utf8Text.substr(0, 255); }

void ConvertPicture(PixelView picture, const GrayLevels& levels, TextWriter& output) {
  if (levels.MaxLevel < 0 || levels.MaxLevel > 255) {
    throw std::invalid_argument("the gray-level table holds no code");
  }
  const SumTables tables = BuildSumTables(levels);
  for (std::int64_t y = 0; y < picture.height; ++y) {
    std::uint32_t* row = picture.pixels + y * picture.stride;
    std::int64_t x = 0;
    while (x < picture.width) {
      std::size_t available = 0;
      char* out = output.Space(available);
      const auto count =
          std::min<std::int64_t>(static_cast<std::int64_t>(available / 2), picture.width - x);
      if (count == 0) {  // one byte left in the block: let the writer split the code
        const int sum = ChannelSum(row[x]);
        output.Write(tables.code[sum].data(), 2);
        row[x++] = tables.gray[sum];
        continue;
      }
      std::int64_t i = 0;
#ifdef TONQUIL_AVX2
      if (HasAvx2()) i = ConvertRunAvx2(row + x, count, out, tables);
#endif
      for (; i < count; ++i) {
        const int sum = ChannelSum(row[x + i]);
        std::memcpy(out + 2 * i, tables.code[sum].data(), 2);
        row[x + i] = tables.gray[sum];
      }
      output.Advance(static_cast<std::size_t>(2 * count));
      x += count;
    }
    output.WriteLineEnd();
  }
}

void ConvertPicture(PixelView picture, const GrayLevels& levels, const std::string& outputName) {
  std::optional<TextWriter> output;
  try {
    output.emplace(outputName);
  } catch (const IoError&) {
    throw OutputOpenError(outputName);
  }
  // On an I/O error the writer's destructor closes the file without handing over more.
  ConvertPicture(picture, levels, *output);
  output->Close();
}

}  // namespace tonquil
