/*
 * Builds the test fixtures: picture files assembled byte by byte (ICO and CUR directories, BMP,
 * PNG and ICNS files), pictures encoded by Qt, and a temporary folder to write them into.
 * LoadImage joins the loader to Qt by wrapping a loaded RgbPicture's pixel buffer in an RGB32
 * QImage without copying it. PeakMemoryOf measures resident memory through Linux's /proc files for
 * the memory tests, while EveryPixelOpaque and Filled help make and check images.
 */
#include "tests/picture/picture_fixtures.h"

#include "picture/load_picture.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tonquil::testing {

namespace {

// Cleanup handed to QImage so the buffer is freed with delete[] when the last copy of the image is
// gone.
void FreePixels(void* pixels) { delete[] static_cast<std::uint32_t*>(pixels); }

}  // namespace

QImage ToImage(RgbPicture picture) {
  if (picture.IsNull()) return {};
  MakeOpaque(picture);
  std::uint32_t* pixels = picture.pixels.get();
  // Each row is width x 4 bytes with no padding, given to QImage as its bytes per line.
  QImage image(reinterpret_cast<uchar*>(pixels), picture.width, picture.height,
               static_cast<qsizetype>(picture.width) * 4, QImage::Format_RGB32, FreePixels, pixels);
  // Ownership passes to the QImage only once it was built; if it came out null, picture keeps the
  // buffer.
  if (!image.isNull()) picture.pixels.release();
  return image;
}

QImage LoadImage(const QString& fileName) { return ToImage(LoadPicture(fileName.toStdString())); }
namespace {

quint32 Crc32(const QByteArray& bytes) {
  // Table for the CRC-32 that PNG chunks carry, built once on first call.
  static const std::array<quint32, 256> table = [] {
    std::array<quint32, 256> t{};
    for (quint32 n = 0; n < 256; ++n) {
      quint32 c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  quint32 crc = 0xFFFFFFFFu;
  for (char byte : bytes) crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

QByteArray BigEndian32(quint32 value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

// A 40-byte info header as icon images hold it: compression, image size and resolution left 0,
// colours the palette entry count, 0 for 32-bit pixels.
QByteArray BmpInfoHeader(int width, int height, int bitCount, int colours) {
  QByteArray header;
  AppendLittle32(header, 40);
  AppendLittle32(header, static_cast<quint32>(width));
  AppendLittle32(header, static_cast<quint32>(2 * height));  // colour rows and mask rows
  AppendLittle16(header, 1);
  AppendLittle16(header, static_cast<quint16>(bitCount));
  AppendLittle32(header, 0);
  AppendLittle32(header, 0);
  AppendLittle32(header, 0);
  AppendLittle32(header, 0);
  AppendLittle32(header, static_cast<quint32>(colours));
  AppendLittle32(header, 0);
  return header;
}

QByteArray ShownMask(int width, int height) {
  // One bit per pixel, rows padded to 4 bytes: width 16 gives 4 bytes, width 300 gives 40; zero
  // bits leave every pixel shown.
  const int rowBytes = (width + 31) / 32 * 4;
  return QByteArray(rowBytes * height, '\0');
}

}  // namespace

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

void AppendLittle16(QByteArray& bytes, quint32 value) {
  char raw[2];
  qToLittleEndian(static_cast<quint16>(value), raw);
  bytes.append(raw, 2);
}

void AppendLittle32(QByteArray& bytes, quint32 value) {
  char raw[4];
  qToLittleEndian(value, raw);
  bytes.append(raw, 4);
}

// A BMP file of the given pixels, each stored in bitCount / 8 bytes.
QByteArray Bmp(const BmpLayout& layout, const std::vector<quint32>& pixels) {
  QByteArray header;
  AppendLittle32(header, static_cast<quint32>(layout.headerSize));
  // The width is the number of pixels given; each of layout.rows rows repeats the same pixels.
  AppendLittle32(header, static_cast<quint32>(pixels.size()));
  // A negative height stores rows top down.
  AppendLittle32(header, static_cast<quint32>(layout.topDown ? -layout.rows : layout.rows));
  AppendLittle16(header, 1);
  AppendLittle16(header, static_cast<quint32>(layout.bitCount));
  AppendLittle32(header, layout.compression);
  header.append(QByteArray(20, '\0'));  // image size, resolution, colours used and important
  QByteArray masks;
  for (const quint32 mask : layout.masks) AppendLittle32(masks, mask);
  // With a 40-byte header the masks follow it as separate fields; for other sizes they go inside,
  // padded or cut to four masks (16 bytes), and the whole header is then padded or cut to
  // headerSize.
  if (layout.headerSize == 40) {
    header += masks;
  } else {
    header += masks.leftJustified(16, '\0', true);
    header = header.leftJustified(layout.headerSize, '\0', true);
  }
  QByteArray rows;
  for (int y = 0; y < layout.rows; ++y) {
    const qsizetype start = rows.size();
    for (const quint32 pixel : pixels) {
      if (layout.bitCount == 16) {
        AppendLittle16(rows, pixel);
      } else {
        AppendLittle32(rows, pixel);
      }
    }
    while ((rows.size() - start) % 4 != 0) rows.append('\0');
  }
  QByteArray file = "BM";
  AppendLittle32(file, static_cast<quint32>(14 + header.size() + rows.size()));
  AppendLittle32(file, 0);
  // The data offset skips the file header and all of header, masks included.
  AppendLittle32(file, static_cast<quint32>(14 + header.size()));
  return file + header + rows;
}

// An icon image as a BMP of `bitCount` bits (1, 4, 8 or 24) whose colour rows are all black, with
// an AND mask that hides the pixels marked in `hidden`.
QByteArray MaskedIconImage(int bitCount, const std::vector<bool>& hidden, int rows) {
  const int width = static_cast<int>(hidden.size());
  QByteArray image;
  AppendLittle32(image, 40);
  AppendLittle32(image, static_cast<quint32>(width));
  AppendLittle32(image, static_cast<quint32>(2 * rows));
  AppendLittle16(image, 1);
  AppendLittle16(image, static_cast<quint32>(bitCount));
  // Compression, image size, both resolutions and both colour counts, six zero fields making up
  // the 40 header bytes.
  image.append(QByteArray(24, '\0'));
  if (bitCount <= 8) {
    // Entry 0 black and every other entry white; the all-zero colour rows use entry 0.
    for (int i = 0; i < (1 << bitCount); ++i) AppendLittle32(image, i == 0 ? 0 : 0xFFFFFF);
  }
  const int colourRowBytes = (width * bitCount + 31) / 32 * 4;
  const int maskRowBytes = (width + 31) / 32 * 4;
  image += QByteArray(colourRowBytes * rows, '\0');  // index 0 or the colour black
  for (int y = 0; y < rows; ++y) {
    QByteArray mask(maskRowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      if (hidden[static_cast<std::size_t>(x)])
        mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
    }
    image += mask;
  }
  return image;
}

IconImage MaskedIcon(int bitCount, const std::vector<bool>& hidden, int rows) {
  return {MaskedIconImage(bitCount, hidden, rows), static_cast<int>(hidden.size()), rows, bitCount};
}

FixtureDir::FixtureDir() {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
}

QString FixtureDir::Path(const QString& name) const { return dir_.filePath(name); }

QString FixtureDir::Write(const QString& name, const QByteArray& bytes) const {
  const QString path = Path(name);
  // Creates parent folders so names such as "my.pictures/picture" can be written.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // A short write throws rather than leaving a truncated fixture that a test would misread.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write a fixture");
  }
  return path;
}

QByteArray Encoded(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // A negative quality leaves the writer's own default.
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) throw std::runtime_error("Qt cannot write the fixture");
  return bytes;
}

QByteArray PngChunk(const char* type, const QByteArray& data) {
  const QByteArray typed = QByteArray(type, 4) + data;
  // The length counts only the data, while the CRC covers type and data, so a chunk is 12 bytes
  // plus its data.
  return BigEndian32(static_cast<quint32>(data.size())) + typed + BigEndian32(Crc32(typed));
}

QByteArray PngHeaderChunk(quint32 width, quint32 height, int bitDepth, int colourType) {
  // 13 data bytes, giving the 25-byte chunk that PngBomb replaces.
  QByteArray data = BigEndian32(width) + BigEndian32(height);
  data.append(static_cast<char>(bitDepth));
  data.append(static_cast<char>(colourType));
  data.append(QByteArray(3, '\0'));  // deflate, adaptive filters, no interlace
  return PngChunk("IHDR", data);
}

QByteArray PngFile(quint32 width, quint32 height, int bitDepth, int colourType,
                   const QByteArray& rows) {
  // qCompress puts the length in front of the zlib stream.
  const QByteArray deflated = qCompress(rows, 1).mid(4);
  // One IDAT holds the whole stream; rows must already start each with its filter byte.
  return kPngSignature + PngHeaderChunk(width, height, bitDepth, colourType) +
         PngChunk("IDAT", deflated) + PngChunk("IEND", {});
}

QByteArray IconFile(int type, const std::vector<IconImage>& images) {
  QByteArray file;
  AppendLittle16(file, 0);
  AppendLittle16(file, static_cast<quint16>(type));
  AppendLittle16(file, static_cast<quint16>(images.size()));
  // The first image starts after the 6-byte header and one 16-byte entry per image: with three
  // images, at 54.
  quint32 offset = static_cast<quint32>(6 + 16 * images.size());
  for (const IconImage& image : images) {
    // Stored as one byte each; callers pass the side masked to its low byte.
    file.append(static_cast<char>(image.listedWidth));
    file.append(static_cast<char>(image.listedHeight));
    file.append('\0');
    file.append('\0');
    AppendLittle16(file, 1);
    AppendLittle16(file, static_cast<quint16>(image.bitCount));
    AppendLittle32(file, static_cast<quint32>(image.data.size()));
    AppendLittle32(file, offset);
    offset += static_cast<quint32>(image.data.size());
  }
  for (const IconImage& image : images) file += image.data;
  return file;
}

IconImage BmpIconImage(const QImage& picture) {
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  QByteArray data = BmpInfoHeader(argb.width(), argb.height(), 32, 0);
  for (int y = argb.height() - 1; y >= 0; --y) {  // bottom-up, BGRA
    const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      data.append(static_cast<char>(qBlue(row[x])));
      data.append(static_cast<char>(qGreen(row[x])));
      data.append(static_cast<char>(qRed(row[x])));
      data.append(static_cast<char>(qAlpha(row[x])));
    }
  }
  // The all-zero AND mask follows the colour rows, leaving every pixel shown.
  data += ShownMask(argb.width(), argb.height());
  // Listed sizes keep only the low byte: 256 becomes 0 and 300 becomes 44.
  return {data, argb.width() & 0xFF, argb.height() & 0xFF, 32};
}

IconImage PaletteBmpIconImage(int width, int height, QRgb colour) {
  QByteArray data = BmpInfoHeader(width, height, 8, 256);
  for (int i = 0; i < 256; ++i) {
    // Only entry 1 carries the colour, and every pixel byte below is 1.
    const QRgb entry = i == 1 ? colour : qRgb(0, 0, 0);
    data.append(static_cast<char>(qBlue(entry)));
    data.append(static_cast<char>(qGreen(entry)));
    data.append(static_cast<char>(qRed(entry)));
    data.append('\0');
  }
  // One byte per pixel, rows padded to 4 bytes: width 30 gives 32.
  const int rowBytes = (width + 3) / 4 * 4;
  data += QByteArray(rowBytes * height, '\1');
  data += ShownMask(width, height);
  return {data, width & 0xFF, height & 0xFF, 8};
}

IconImage PngIconImage(const QImage& picture) {
  return {Encoded(picture, "png"), picture.width() & 0xFF, picture.height() & 0xFF, 32};
}

QByteArray IcnsFile(const std::vector<std::pair<QByteArray, QByteArray>>& blocks) {
  QByteArray body;
  for (const auto& [type, data] : blocks) {
    // Each block's length counts its own 8-byte type and length header.
    body += type + BigEndian32(static_cast<quint32>(8 + data.size())) + data;
  }
  // The file length counts its 8-byte header too, so no blocks give an 8-byte file.
  return "icns" + BigEndian32(static_cast<quint32>(8 + body.size())) + body;
}

qint64 PeakMemoryOf(const std::function<void()>& run) {
  const auto statusValue = [](const std::string& key) -> qint64 {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      // Status values are in kB and are scaled to bytes; a missing key gives -1.
      if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size())) * 1024;
    }
    return -1;
  };
  {
    std::ofstream clear("/proc/self/clear_refs");  // "5" resets the peak to the current size
    clear << "5";
    if (!clear) return -1;
  }
  const qint64 before = statusValue("VmRSS:");
  // Right after a reset the peak should match current resident size; more than 1 MiB above it
  // means the reset did not take, reported as -1.
  if (statusValue("VmHWM:") > before + (1 << 20)) return -1;
  run();
  // Growth of the peak over the resident size before run, in bytes.
  return statusValue("VmHWM:") - before;
}

bool EveryPixelOpaque(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    // Reads each row as 32-bit pixels, so the image must be in a 32-bit format.
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) != 255) return false;
    }
  }
  return true;
}

QImage Filled(int width, int height, QRgb colour, QImage::Format format) {
  QImage image(width, height, format);
  // QColor::fromRgba keeps the alpha, so formats with alpha get translucent fills.
  image.fill(QColor::fromRgba(colour));
  return image;
}

}  // namespace tonquil::testing
