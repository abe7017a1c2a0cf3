#include "convert_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "fatal_errors.h"
#include "io_error.h"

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
    tables.code[sum] = levels.GrayTable[static_cast<std::size_t>(index)].bytes;
    tables.gray[sum] = 0xFF000000u | static_cast<std::uint32_t>(gray) * 0x010101u;
  }
  return tables;
}

inline int ChannelSum(std::uint32_t pixel) {
  return static_cast<int>((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF));
}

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
      for (std::int64_t i = 0; i < count; ++i) {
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
