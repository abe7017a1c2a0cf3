/*
 * Holds the single table of formats and derives every lookup and extension list from it. Row order
 * matters twice: FormatOfSignature takes the first row whose test accepts, and the usage lists
 * extensions in the same order. Formats decoded only from memory get wrappers that first pull the
 * rest of the source into a buffer with ReadAll.
 */
#include "picture/format_table.h"

#include <array>
#include <vector>

#include "picture/bmp_reader.h"
#include "picture/icns_reader.h"
#include "picture/ico_directory.h"
#include "picture/ico_reader.h"
#include "picture/jpeg_strips.h"
#include "picture/picture_load_error.h"
#include "picture/png_strips.h"
#include "picture/pnm_reader.h"
#include "picture/xpm_reader.h"

namespace tonquil {
namespace {

// The formats whose readers take the file whole from memory.
RgbPicture ReadXpmFile(ByteSource& source) { return ReadXpm(ReadAll(source)); }
// ICO and CUR share one reader, and the type constant decides which directory type it accepts.
RgbPicture ReadIcoFile(ByteSource& source) { return ReadLargestIco(ReadAll(source), kIconType); }
RgbPicture ReadCurFile(ByteSource& source) { return ReadLargestIco(ReadAll(source), kCursorType); }
// PNG entries inside an ICNS are decoded by handing their in-memory bytes to ReadPng.
RgbPicture ReadIcnsFile(ByteSource& source) {
  return ReadLargestIcns(ReadAll(source),
                         [](std::span<const std::uint8_t> png) { return ReadPng(png); });
}

constexpr std::array kFormats{
    FormatRow{PictureFormat::kBmp, "bmp", ReadBmp, nullptr, IsBmpStart},
    FormatRow{PictureFormat::kXpm, "xpm", ReadXpmFile, nullptr, IsXpmStart},
    FormatRow{PictureFormat::kPng, "png", ReadPng, OpenPngStrips, IsPngStart},
    FormatRow{PictureFormat::kPnm, "pbm pgm ppm", ReadPnm, nullptr, IsPnmStart},
    FormatRow{PictureFormat::kIco, "ico", ReadIcoFile, nullptr, IsIcoStart},
    FormatRow{PictureFormat::kIcns, "icns", ReadIcnsFile, nullptr, IsIcnsStart},
    FormatRow{PictureFormat::kCur, "cur", ReadCurFile, nullptr, IsCurStart},
    FormatRow{PictureFormat::kJpeg, "jpg jpeg jpe jfif", ReadJpeg, OpenJpegStrips, IsJpegStart},
};

}  // namespace

std::span<const FormatRow> FormatTable() { return kFormats; }

const FormatRow& RowOf(PictureFormat format) {
  for (const FormatRow& row : kFormats) {
    if (row.format == format) return row;
  }
  // A format not in the table, such as kUnknown, is reported as a load failure.
  throw PictureLoadError();
}

std::vector<std::string_view> ExtensionsOf(const FormatRow& row) {
  std::vector<std::string_view> words;
  // Splits on single spaces. For example, "pbm pgm ppm" yields "pbm", then "pgm", then "ppm", and
  // the last find returns npos, which empties the rest and ends the loop.
  for (std::string_view rest = row.extensions; !rest.empty();) {
    const std::size_t space = rest.find(' ');
    words.push_back(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  return words;
}

std::vector<std::string_view> AllExtensions() {
  std::vector<std::string_view> words;
  for (const FormatRow& row : kFormats) {
    const std::vector<std::string_view> own = ExtensionsOf(row);
    words.insert(words.end(), own.begin(), own.end());
  }
  return words;
}

std::string ExtensionList() {
  const std::vector<std::string_view> words = AllExtensions();
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The last separator is " or " and the others are ", ". Three words a, b and c give "a, b or
    // c", and a single word gets no separator.
    if (i > 0) list += i + 1 == words.size() ? " or " : ", ";
    list += words[i];
  }
  return list;
}

}  // namespace tonquil
