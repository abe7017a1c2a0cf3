#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "picture/rgb_picture.h"

namespace tonquil::testing {

// A fresh folder for one test's files, removed afterwards.
class FixtureDir {
 public:
  FixtureDir();
  QString Path(const QString& name) const;
  // Writes `bytes` to `name` (folders made as needed) and returns the full name.
  QString Write(const QString& name, const QByteArray& bytes) const;

 private:
  QTemporaryDir dir_;
};

// The loader's picture as an image (Format_RGB32) that takes over its pixels; null for null.
QImage ToImage(RgbPicture picture);
// What LoadPicture gives for the file, as an image.
QImage LoadImage(const QString& fileName);

// The file that Qt's writer makes of `image` in `format`.
QByteArray Encoded(const QImage& image, const char* format, int quality = -1);

// A PNG built chunk by chunk: `rows` holds each row's filter byte and samples, deflated here.
QByteArray PngFile(quint32 width, quint32 height, int bitDepth, int colourType,
                   const QByteArray& rows);
QByteArray PngChunk(const char* type, const QByteArray& data);
QByteArray PngHeaderChunk(quint32 width, quint32 height, int bitDepth, int colourType);
extern const QByteArray kPngSignature;

// One image of an icon or cursor directory. `listedWidth`/`listedHeight` are the directory's
// byte-wide fields (0 stands for 256 or more); `bitCount` the directory's bit count (the hot
// spot's y in a cursor).
struct IconImage {
  QByteArray data;
  int listedWidth = 0;
  int listedHeight = 0;
  int bitCount = 32;
};

// An ICO (type 1) or CUR (type 2) file of the given images, in that order.
QByteArray IconFile(int type, const std::vector<IconImage>& images);
// An icon image stored as a 32-bit BMP with its AND mask (all shown), from an ARGB32 picture.
IconImage BmpIconImage(const QImage& picture);
// An icon image stored as an 8-bit palette BMP of one colour.
IconImage PaletteBmpIconImage(int width, int height, QRgb colour);
// An icon image stored as a PNG.
IconImage PngIconImage(const QImage& picture);

inline constexpr quint32 kRgb = 0;
inline constexpr quint32 kBitFields = 3;
inline constexpr quint32 kAlphaBitFields = 6;

struct BmpLayout {
  int headerSize = 40;  // 40, 52, 56, 108 or 124
  int bitCount = 16;
  quint32 compression = kBitFields;
  std::vector<quint32> masks;  // red, green, blue and maybe alpha
  int rows = 1;                // the pixels repeated on every row
  bool topDown = false;
};

// A BMP file of the given pixels, each stored in bitCount / 8 bytes, one row per layout row.
QByteArray Bmp(const BmpLayout& layout, const std::vector<quint32>& pixels);

// Masks of common layouts: red, green, blue and maybe alpha.
inline const std::vector<quint32> k555 = {0x7C00, 0x03E0, 0x001F};
inline const std::vector<quint32> k565 = {0xF800, 0x07E0, 0x001F};
inline const std::vector<quint32> k1555 = {0x7C00, 0x03E0, 0x001F, 0x8000};
inline const std::vector<quint32> k4444 = {0x0F00, 0x00F0, 0x000F, 0xF000};
inline const std::vector<quint32> k101010 = {0x3FF00000, 0x000FFC00, 0x000003FF};
inline const std::vector<quint32> k8888 = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// An icon image as a BMP of `bitCount` bits (1, 4, 8 or 24) whose colour rows are all black, with
// an AND mask that hides the pixels marked in `hidden`.
QByteArray MaskedIconImage(int bitCount, const std::vector<bool>& hidden, int rows);
IconImage MaskedIcon(int bitCount, const std::vector<bool>& hidden, int rows = 2);

void AppendLittle16(QByteArray& bytes, quint32 value);
void AppendLittle32(QByteArray& bytes, quint32 value);

// An ICNS file of (type code, data) blocks.
QByteArray IcnsFile(const std::vector<std::pair<QByteArray, QByteArray>>& blocks);

// Peak resident memory while `run` runs, above what the process held before, in bytes; -1 when
// the kernel cannot reset the peak.
qint64 PeakMemoryOf(const std::function<void()>& run);

// Whether the alpha byte of every pixel of a 32-bit picture is 255.
bool EveryPixelOpaque(const QImage& image);

// A picture of one colour.
QImage Filled(int width, int height, QRgb colour, QImage::Format format = QImage::Format_ARGB32);

}  // namespace tonquil::testing
