#include "picture/picture_format.h"

#include <array>

#include "platform/file_names.h"

namespace tonquil {
namespace {

struct Extension {
  std::string_view text;
  PictureFormat format;
};

constexpr std::array kExtensions{
    Extension{"bmp", PictureFormat::kBmp},   Extension{"xpm", PictureFormat::kXpm},
    Extension{"png", PictureFormat::kPng},   Extension{"pbm", PictureFormat::kPnm},
    Extension{"pgm", PictureFormat::kPnm},   Extension{"ppm", PictureFormat::kPnm},
    Extension{"ico", PictureFormat::kIco},   Extension{"icns", PictureFormat::kIcns},
    Extension{"cur", PictureFormat::kCur},   Extension{"jpg", PictureFormat::kJpeg},
    Extension{"jpeg", PictureFormat::kJpeg}, Extension{"jpe", PictureFormat::kJpeg},
    Extension{"jfif", PictureFormat::kJpeg},
};

// Only ASCII letters fold: Unicode folding would let names such as "icnſ" match.
bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

PictureFormat FormatOfFileName(std::string_view fileName) {
  const std::size_t separator = fileName.find_last_of(PathSeparators());
  const std::string_view ownName =
      separator == std::string_view::npos ? fileName : fileName.substr(separator + 1);
  const std::size_t dot = ownName.rfind('.');
  if (dot == std::string_view::npos) return PictureFormat::kUnknown;
  const std::string_view extension = ownName.substr(dot + 1);
  for (const Extension& known : kExtensions) {
    if (EqualsIgnoringAsciiCase(extension, known.text)) return known.format;
  }
  return PictureFormat::kUnknown;
}

}  // namespace tonquil
