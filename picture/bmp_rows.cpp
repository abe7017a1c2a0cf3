#include "bmp_rows.h"

#include <QtEndian>
#include <array>
#include <cstdlib>

namespace tonquil {
namespace {

constexpr qint64 kFileHeaderSize = 14;
constexpr qint64 kCoreHeaderSize = 12;  // the OS/2 header with 16-bit sizes

enum Compression : quint32 { kRgb = 0, kBitFields = 3, kAlphaBitFields = 6 };

}  // namespace

bool BmpHoldsItsRows(QIODevice& device) {
  std::array<uchar, 34> header{};
  const bool read = device.seek(0) && device.read(reinterpret_cast<char*>(header.data()),
                                                  header.size()) == qint64{header.size()};
  device.seek(0);
  if (!read || header[0] != 'B' || header[1] != 'M') return true;

  const qint64 dataOffset = qFromLittleEndian<quint32>(header.data() + 10);
  const qint64 headerSize = qFromLittleEndian<quint32>(header.data() + 14);
  qint64 width = 0;
  qint64 height = 0;
  int bitCount = 0;
  if (headerSize == kCoreHeaderSize) {
    width = qFromLittleEndian<quint16>(header.data() + 18);
    height = qFromLittleEndian<quint16>(header.data() + 20);
    bitCount = qFromLittleEndian<quint16>(header.data() + 24);
  } else {
    const quint32 compression = qFromLittleEndian<quint32>(header.data() + 30);
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields) {
      return true;
    }
    width = std::abs(qint64{qFromLittleEndian<qint32>(header.data() + 18)});
    height = std::abs(qint64{qFromLittleEndian<qint32>(header.data() + 22)});
    bitCount = qFromLittleEndian<quint16>(header.data() + 28);
  }
  const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
  // A wrong data offset is common; Qt then reads right after the headers.
  const qint64 headersEnd = kFileHeaderSize + headerSize;
  const qint64 rowsStart =
      dataOffset >= headersEnd && dataOffset <= device.size() ? dataOffset : headersEnd;
  return device.size() - rowsStart >= rowBytes * height;
}

}  // namespace tonquil
