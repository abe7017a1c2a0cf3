#include "convert/gray_table.h"

#include <optional>

#include "convert/fatal_errors.h"
#include "platform/io_error.h"

namespace tonquil {

GrayLevels LoadGrayTable(const std::string& fileName, std::size_t bufferSize, OpenFor mode) {
  std::optional<TextReader> reader;
  try {
    reader.emplace(fileName, bufferSize, mode);
  } catch (const IoError&) {
    throw GrayTableOpenError(fileName);
  }

  GrayLevels levels;
  std::string head;
  while (!reader->AtEnd()) {
    // A 257th line is refused before its content is looked at.
    if (static_cast<std::size_t>(++levels.MaxLevel) >= kMaxGrayLevels) {
      throw TooManyGrayLevelsError(fileName);
    }
    if (reader->ReadLine(head, kGrayCodeLength) < kGrayCodeLength) {
      throw GrayTableFormatError(fileName);
    }
    GrayCode& code = levels.GrayTable[static_cast<std::size_t>(levels.MaxLevel)];
    code.bytes = {head[0], head[1]};
    code.length = 2;
  }
  reader->Close();
  // The conversion needs at least one code.
  if (levels.MaxLevel < 0) throw GrayTableFormatError(fileName);
  return levels;
}

}  // namespace tonquil
