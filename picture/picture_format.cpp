#include "picture_format.h"

#include <QFileInfo>
#include <array>

namespace tonquil {
namespace {

struct Extension {
  const char* text;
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
QString AsciiLower(const QString& text) {
  QString lower = text;
  for (QChar& c : lower) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  }
  return lower;
}

}  // namespace

PictureFormat FormatOfFileName(const QString& fileName) {
  const QString ownName = QFileInfo(fileName).fileName();
  const qsizetype dot = ownName.lastIndexOf(u'.');
  if (dot < 0) return PictureFormat::kUnknown;
  const QString extension = AsciiLower(ownName.mid(dot + 1));
  for (const Extension& known : kExtensions) {
    if (extension == QLatin1String(known.text)) return known.format;
  }
  return PictureFormat::kUnknown;
}

}  // namespace tonquil
