/*
 * Returns the first row of the format table, in table order, whose signature test accepts the
 * given first bytes.
 */
#include "picture/format_signature.h"

#include "picture/format_table.h"

namespace tonquil {

PictureFormat FormatOfSignature(std::span<const std::uint8_t> start) {
  for (const FormatRow& row : FormatTable()) {
    if (row.announces(start)) return row.format;
  }
  return PictureFormat::kUnknown;
}

}  // namespace tonquil
