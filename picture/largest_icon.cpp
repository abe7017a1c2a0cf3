#include "largest_icon.h"

#include <QImageReader>
#include <algorithm>
#include <numeric>
#include <tuple>

#include "icns_entries.h"
#include "ico_directory.h"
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
  const auto entries = ReadIconDirectory(device, type);
  if (!entries) return {};
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(entries->size()); ++i) {
    const IconEntry& entry = (*entries)[static_cast<std::size_t>(i)];
    if (FitsPictureLimit(entry.width, entry.height)) order.push_back(i);
  }
  const auto rank = [&](int i) {
    const IconEntry& entry = (*entries)[static_cast<std::size_t>(i)];
    return std::make_tuple(entry.width * entry.height, entry.depth);
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) > rank(b); });

  if (!device.seek(0)) return {};
  QImageReader reader(&device);
  ReadOnlyAs(reader, "ico");
  for (int index : order) {
    QImage image;
    if (reader.jumpToImage(index) && reader.read(&image) &&
        FitsPictureLimit(image.width(), image.height())) {
      return image;
    }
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
// the reader's allocation limit) and the largest kept.
QImage ReadLargestIcns(QIODevice& device) {
  if (!IcnsEntriesFit(device) || !device.seek(0)) return {};
  QImageReader reader(&device);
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
