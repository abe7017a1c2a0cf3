#include "largest_icon.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <numeric>
#include <tuple>

#include "bmp_reader.h"
#include "icns_entries.h"
#include "ico_directory.h"
#include "picture_image.h"
#include "picture_limits.h"

namespace tonquil {
namespace {

void ReadOnlyAs(QImageReader& reader, const char* format) {
  reader.setFormat(format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
}

// Qt reports every ICO image as at most 256 x 256, so the sizes come from our own directory
// reading; the images are tried from the largest down and the first that decodes is taken.
QImage ReadLargestIco(QIODevice& device, int type) {
  if (!device.seek(0)) return {};
  QByteArray bytes = device.readAll();
  const std::span<const std::uint8_t> file = BytesOf(bytes);
  const auto entries = ReadIconDirectory(file, type);
  if (!entries) return {};
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  ReadOnlyAs(reader, "ico");
  for (const int index : IconTryOrder(*entries)) {
    const IconEntry& entry = (*entries)[static_cast<std::size_t>(index)];
    QImage image;
    if (IsMaskedBmpEntry(entry)) {
      image = ToQImage(ReadIconBmp(file.subspan(entry.offset)));
    } else if (!reader.jumpToImage(index) || !reader.read(&image)) {
      continue;
    }
    if (!image.isNull() && FitsPictureLimit(image.width(), image.height())) return image;
  }
  return {};
}

// Bits per pixel of an ICNS image by its type code; the modern types (PNG, JPEG 2000, ARGB) and
// the 24-bit ones with their 8-bit masks all count as 32.
int IcnsDepth(const QByteArray& subType) {
  const QByteArray type = subType.mid(subType.lastIndexOf('-') + 1);
  if (type == "ICN#" || type == "icm#" || type == "ics#" || type == "ich#") return 1;
  if (type == "icl4" || type == "icm4" || type == "ics4" || type == "ich4") return 4;
  if (type == "icl8" || type == "icm8" || type == "ics8" || type == "ich8") return 8;
  return 32;
}

// Qt gives no ICNS size before decoding, so every image is decoded (its allocations bounded by
// the reader's allocation limit) and the largest kept. Qt sees only the image entries.
QImage ReadLargestIcns(QIODevice& device) {
  if (!device.seek(0)) return {};
  const auto kept = IcnsImageEntries(BytesOf(device.readAll()));
  if (!kept) return {};
  QByteArray bytes(reinterpret_cast<const char*>(kept->data()),
                   static_cast<qsizetype>(kept->size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  ReadOnlyAs(reader, "icns");
  QImage best;
  std::tuple<qint64, int> bestRank{0, 0};
  const int count = reader.imageCount();
  for (int index = 0; index < count; ++index) {
    if (!reader.jumpToImage(index)) continue;
    const int depth = IcnsDepth(reader.subType());
    QImage image;
    if (!reader.read(&image) || !FitsPictureLimit(image.width(), image.height())) continue;
    const std::tuple<qint64, int> rank{qint64{image.width()} * image.height(), depth};
    if (rank > bestRank) {
      best = std::move(image);
      bestRank = rank;
    }
  }
  return best;
}

}  // namespace

QImage ReadLargestIcon(QIODevice& device, PictureFormat format) {
  switch (format) {
    case PictureFormat::kIco:
      return ReadLargestIco(device, kIconType);
    case PictureFormat::kCur:
      return ReadLargestIco(device, kCursorType);
    case PictureFormat::kIcns:
      return ReadLargestIcns(device);
    default:
      return {};
  }
}

}  // namespace tonquil
