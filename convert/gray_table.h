#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/text_reader.h"

namespace tonquil {

inline constexpr const char* kGrayTableFileName = "grayscale.txt";

// One code of the table: every entry that loading fills holds exactly two bytes.
struct GrayCode {
  std::array<char, 2> bytes{};
  std::uint8_t length = 0;
};

// Entry 0 is the code for black, entry MaxLevel the one for white.
struct GrayLevels {
  std::array<GrayCode, 256> GrayTable{};
  std::int32_t MaxLevel = -1;
};

// Reads the table, one code per line (the first two bytes of each line). Throws
// GrayTableOpenError, TooManyGrayLevelsError or GrayTableFormatError (also for a file without
// lines); an I/O error while reading passes through as IoError. The file is closed on every path.
// It is held without sharing, unless `mode` is OpenFor::kReadingShared.
GrayLevels LoadGrayTable(const std::string& fileName = kGrayTableFileName,
                         std::size_t bufferSize = TextReader::kDefaultBufferSize,
                         OpenFor mode = OpenFor::kReading);

}  // namespace tonquil
