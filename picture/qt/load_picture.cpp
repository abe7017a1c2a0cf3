#include "load_picture.h"

#include <QFile>
#include <QImageReader>
#include <cstdlib>
#include <new>
#include <utility>

#include "bmp_reader.h"
#include "bmp_rows.h"
#include "device_byte_source.h"
#include "large_image.h"
#include "largest_icon.h"
#include "opaque_rgb32.h"
#include "picture_format.h"
#include "picture_image.h"
#include "picture_limits.h"
#include "pnm_reader.h"
#include "xpm_reader.h"

namespace tonquil {
namespace {

constexpr int kPictureLimitMegabytes = static_cast<int>(kMaxPictureBytes >> 20);

// Qt's allocation limit (128 MB by default) is process-wide; it is raised only while a picture
// decodes so the rest of the program keeps Qt's default. Loading runs on one thread.
class AllocationLimitScope {
 public:
  explicit AllocationLimitScope(int megabytes) : previous_(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(megabytes);
  }
  ~AllocationLimitScope() { QImageReader::setAllocationLimit(previous_); }
  AllocationLimitScope(const AllocationLimitScope&) = delete;
  AllocationLimitScope& operator=(const AllocationLimitScope&) = delete;

 private:
  int previous_;
};

const char* QtFormat(PictureFormat format) {
  switch (format) {
    case PictureFormat::kBmp:
      return "bmp";
    case PictureFormat::kPng:
      return "png";
    case PictureFormat::kJpeg:
      return "jpeg";
    default:
      return "";
  }
}

QImage ReadSingleImage(QIODevice& file, PictureFormat format) {
  QImageReader reader(&file, QtFormat(format));
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
  // QSize() when the header cannot tell; a top-down BMP reports a negative height.
  const QSize size = reader.size();
  const bool sizeKnown = size != QSize();
  if (sizeKnown && !FitsPictureLimit(std::abs(size.width()), std::abs(size.height()))) return {};
  // With the size checked, the decoder may hold twice the limit: 16-bit PNGs decode to 64-bit
  // pixels before they become 32-bit ones. Without it, Qt's check is the only guard.
  AllocationLimitScope limit(sizeKnown ? 2 * kPictureLimitMegabytes : kPictureLimitMegabytes);
  // Qt's readers decode into an image of the right size and format instead of allocating one.
  QImage image;
  const QImage::Format decoded = reader.imageFormat();
  const bool bmp = format == PictureFormat::kBmp;
  if (sizeKnown && decoded != QImage::Format_Invalid &&
      (bmp || decoded == QImage::Format_RGB32 || decoded == QImage::Format_ARGB32 ||
       decoded == QImage::Format_ARGB32_Premultiplied)) {
    image = AllocateImage(QSize(std::abs(size.width()), std::abs(size.height())), decoded);
    // A run-length BMP may skip pixels: they must not show whatever the memory held before.
    if (bmp) image.fill(0);
  }
  if (!reader.read(&image)) return {};
  return image;
}

QImage ReadBmpFile(QIODevice& file) {
  const QByteArray start = file.peek(kBmpStartBytes);
  return ReadBmpWith(
      BytesOf(start), file.size(),
      [&] {
        DeviceByteSource source(file);
        return ToQImage(ReadBmp(source));
      },
      [&] { return ReadSingleImage(file, PictureFormat::kBmp); });
}

QImage Decode(QIODevice& file, PictureFormat format) {
  switch (format) {
    case PictureFormat::kBmp:
      return ReadBmpFile(file);
    case PictureFormat::kXpm:
      return ToQImage(ReadXpm(BytesOf(file.readAll())));
    case PictureFormat::kPnm: {
      DeviceByteSource source(file);
      return ToQImage(ReadPnm(source));
    }
    case PictureFormat::kIco:
    case PictureFormat::kCur:
    case PictureFormat::kIcns: {
      AllocationLimitScope limit(kPictureLimitMegabytes);
      return ReadLargestIcon(file, format);
    }
    default:
      return ReadSingleImage(file, format);
  }
}

}  // namespace

QImage LoadPicture(const QString& fileName) {
  const PictureFormat format = FormatOfFileName(fileName.toStdString());
  if (format == PictureFormat::kUnknown) throw PictureLoadError();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) throw PictureLoadError();
  return LoadPicture(file, format);
}

QImage LoadPicture(QIODevice& device, PictureFormat format) {
  if (format == PictureFormat::kUnknown) throw PictureLoadError();
  try {
    QImage image = Decode(device, format);
    if (image.isNull() || !FitsPictureLimit(image.width(), image.height())) {
      throw PictureLoadError();
    }
    image = ToOpaqueRgb32(std::move(image));
    if (image.isNull()) throw PictureLoadError();
    return image;
  } catch (const std::bad_alloc&) {  // a picture too large for the memory left fails like any other
    throw PictureLoadError();
  }
}

PixelView ViewOf(QImage& image) {
  return PixelView{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                   image.bytesPerLine() / 4};
}

}  // namespace tonquil
