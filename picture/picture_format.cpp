/*
 * Picks a file's format from the extension of its own name. Each row of the format table is tried
 * in order, and the first row that lists an extension equal to it, ignoring ASCII case, is
 * returned.
 */
#include "picture/picture_format.h"

#include "picture/ascii_case.h"
#include "picture/format_table.h"
#include "platform/file_names.h"

namespace tonquil {

PictureFormat FormatOfFileName(std::string_view fileName) {
  const std::size_t separator = fileName.find_last_of(PathSeparators());
  const std::string_view ownName =
      separator == std::string_view::npos ? fileName : fileName.substr(separator + 1);
  // For "dir.v2/a.tar.PNG" the extension is "PNG"; the directory part, with its dot, was already
  // cut off.
  const std::size_t dot = ownName.rfind('.');
  if (dot == std::string_view::npos) return PictureFormat::kUnknown;
  const std::string_view extension = ownName.substr(dot + 1);
  for (const FormatRow& row : FormatTable()) {
    for (const std::string_view known : ExtensionsOf(row)) {
      if (EqualsIgnoringAsciiCase(extension, known)) return row.format;
    }
  }
  return PictureFormat::kUnknown;
}

}  // namespace tonquil
