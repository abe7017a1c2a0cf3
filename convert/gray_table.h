#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/text_reader.h"

namespace tonquil {

inline constexpr const char* kGrayTableFileName = "grayscale.txt";

// A table holds at most this many codes, one a line, each the first bytes of its line.
inline constexpr std::size_t kMaxGrayLevels = 256;
inline constexpr std::size_t kGrayCodeLength = 2;

// One code of the table: every entry that loading fills holds exactly two bytes.
struct GrayCode {
  std::array<char, 2> bytes{};
  std::uint8_t length = 0;
};

// Entry 0 is the code for black, entry MaxLevel the one for white.
struct GrayLevels {
  std::array<GrayCode, kMaxGrayLevels> GrayTable{};
  std::int32_t MaxLevel = -1;
};

// Reads the table, one code per line (the first bytes of each line). Throws
// GrayTableOpenError, TooManyGrayLevelsError or GrayTableFormatError (also for a file without
// lines); an I/O error while reading passes through as IoError. The file is closed on every path.
// It is held without sharing, unless `mode` is OpenFor::kReadingShared.
GrayLevels LoadGrayTable(const std::string& fileName = kGrayTableFileName,
                         std::size_t bufferSize = TextReader::kDefaultBufferSize,
                         OpenFor mode = OpenFor::kReading);

}  // namespace tonquil
