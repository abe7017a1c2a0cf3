#include "picture/format_signature.h"

#include <algorithm>
#include <string_view>

namespace tonquil {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

PictureFormat FormatOfSignature(std::span<const std::uint8_t> start) {
  if (StartsWith(start, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return PictureFormat::kPng;
  if (StartsWith(start, {0xFF, 0xD8, 0xFF})) return PictureFormat::kJpeg;
  if (StartsWith(start, {'B', 'M'})) return PictureFormat::kBmp;
  if (StartsWith(start, {0, 0, 1, 0})) return PictureFormat::kIco;
  if (StartsWith(start, {0, 0, 2, 0})) return PictureFormat::kCur;
  if (StartsWith(start, {'i', 'c', 'n', 's'})) return PictureFormat::kIcns;
  // P1 to P6, then the white space before the width.
  if (start.size() >= 3 && start[0] == 'P' && start[1] >= '1' && start[1] <= '6' &&
      (IsSpace(start[2]) || start[2] == '#')) {
    return PictureFormat::kPnm;
  }
  const std::string_view text(reinterpret_cast<const char*>(start.data()), start.size());
  if (text.starts_with("! XPM2")) return PictureFormat::kXpm;
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return PictureFormat::kUnknown;
  const std::string_view rest = text.substr(first);
  for (const std::string_view xpm : {"/* XPM */", "; XPM2 Lisp", "#define"}) {
    if (rest.starts_with(xpm)) return PictureFormat::kXpm;
  }
  return PictureFormat::kUnknown;
}

}  // namespace tonquil
