#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "picture/byte_source.h"
#include "picture/picture_format.h"
#include "picture/rgb_picture.h"
#include "picture/strip_decoder.h"

namespace tonquil {

// One format: the names a file of it has, how it is read, how its first bytes announce it. A new
// format is a reader file and a row in format_table.cpp; the loader, the sniffing of standard
// input and the command line's usage take their lists from the rows.
struct FormatRow {
  PictureFormat format;
  // Lower case, separated by one space, in the order the usage lists them.
  std::string_view extensions;
  // The whole picture from the source's next byte, transparency kept. Throws PictureLoadError
  // when the bytes do not decode as the format, std::bad_alloc when memory runs out.
  RgbPicture (*read)(ByteSource& source);
  // The rows a few at a time, the header still to be read; null for a format read only whole.
  std::unique_ptr<StripDecoder> (*openStrips)(ByteSource& source);
  // Whether up to kSignatureBytes first bytes of a file announce the format.
  bool (*announces)(std::span<const std::uint8_t> start);
};

std::span<const FormatRow> FormatTable();

// The row of a format of the table (not kUnknown).
const FormatRow& RowOf(PictureFormat format);

// A row's extensions, then every extension of the table, in the table's order.
std::vector<std::string_view> ExtensionsOf(const FormatRow& row);
std::vector<std::string_view> AllExtensions();

// Every extension of the table as words of a sentence: "bmp, xpm, ... or jfif".
std::string ExtensionList();

}  // namespace tonquil
