// Feeds arbitrary bytes to the table reader, with a reader buffer of 1 to 16 bytes (so lines, CR LF
// pairs and 0x1A fall across refills) and with the default one. Both must agree with a direct
// reading of the file's rules over the whole input, and leave the file closed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/fatal_errors.h"
#include "convert/gray_table.h"
#include "fuzz/scratch_file.h"

namespace {

using tonquil::GrayLevels;

enum class Outcome { kLoaded, kTooManyLevels, kFormatError };

struct Reading {
  Outcome outcome = Outcome::kLoaded;
  GrayLevels levels;
};

// The table as the rules read it, from the bytes in memory.
Reading ReadDirectly(const std::uint8_t* data, std::size_t size) {
  Reading reading;
  std::size_t end = 0;
  while (end < size && data[end] != 0x1A) ++end;
  GrayLevels& levels = reading.levels;
  std::size_t pos = 0;
  while (pos < end) {
    if (++levels.MaxLevel > 255) return {Outcome::kTooManyLevels, {}};
    const std::size_t begin = pos;
    while (pos < end && data[pos] != '\r' && data[pos] != '\n') ++pos;
    if (pos - begin < 2) return {Outcome::kFormatError, {}};
    auto& code = levels.GrayTable[static_cast<std::size_t>(levels.MaxLevel)];
    code.bytes = {static_cast<char>(data[begin]), static_cast<char>(data[begin + 1])};
    code.length = 2;
    if (pos < end) {
      const bool pair = data[pos] == '\r' && pos + 1 < end && data[pos + 1] == '\n';
      pos += pair ? 2 : 1;
    }
  }
  if (levels.MaxLevel < 0) return {Outcome::kFormatError, {}};
  return reading;
}

Reading ReadWithEngine(const std::string& path, std::size_t bufferSize) {
  try {
    return {Outcome::kLoaded, tonquil::LoadGrayTable(path, bufferSize)};
  } catch (const tonquil::TooManyGrayLevelsError&) {
    return {Outcome::kTooManyLevels, {}};
  } catch (const tonquil::GrayTableFormatError&) {
    return {Outcome::kFormatError, {}};
  }
  // Anything else (an open or I/O error on a plain file) escapes and is reported as a crash.
}

void CheckSame(const Reading& expected, const Reading& actual) {
  if (actual.outcome != expected.outcome) tonquil::fuzz::Fail("outcome differs from the rules");
  if (actual.outcome != Outcome::kLoaded) return;
  const GrayLevels& a = actual.levels;
  const GrayLevels& e = expected.levels;
  if (a.MaxLevel < 0 || a.MaxLevel > 255) tonquil::fuzz::Fail("MaxLevel out of range");
  if (a.MaxLevel != e.MaxLevel) tonquil::fuzz::Fail("MaxLevel differs from the line count");
  for (std::size_t i = 0; i < a.GrayTable.size(); ++i) {
    const auto& code = a.GrayTable[i];
    const bool filled = static_cast<std::int64_t>(i) <= a.MaxLevel;
    if (code.length != (filled ? 2 : 0)) tonquil::fuzz::Fail("entry of the wrong length");
    if (filled && code.bytes != e.GrayTable[i].bytes) tonquil::fuzz::Fail("code differs");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = tonquil::fuzz::ScratchPath("grayscale.txt");
  tonquil::fuzz::WriteInput(path, data, size);
  const Reading expected = ReadDirectly(data, size);
  const std::size_t smallBuffer = size > 0 ? data[0] % 16 + 1 : 1;
  for (const std::size_t bufferSize : {smallBuffer, tonquil::TextReader::kDefaultBufferSize}) {
    CheckSame(expected, ReadWithEngine(path, bufferSize));
    if (!tonquil::fuzz::IsReleased(path)) tonquil::fuzz::Fail("table file left open");
  }
  return 0;
}
