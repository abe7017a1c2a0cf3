#pragma once

#include <string_view>

namespace tonquil {

// The formats that a picture file may hold; format_table.cpp gives each its row.
enum class PictureFormat { kUnknown, kBmp, kXpm, kPng, kPnm, kIco, kIcns, kCur, kJpeg };

// The format named by the extension of the file's own name (after its last '.', letter case
// ignored); kUnknown when the name has no extension or one outside the table. The name is UTF-8.
PictureFormat FormatOfFileName(std::string_view fileName);

}  // namespace tonquil
