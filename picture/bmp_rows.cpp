#include "bmp_rows.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace tonquil {
namespace {

constexpr qint64 kFileHeaderSize = 14;
constexpr qint64 kCoreHeaderSize = 12;  // the OS/2 header: 16-bit sizes, 3-byte colours
constexpr qint64 kInfoHeaderSize = 40;
constexpr qint64 kV4HeaderSize = 108;

enum Compression : quint32 { kRgb = 0, kBitFields = 3 };

}  // namespace

bool BmpHoldsItsRows(QIODevice& device) {
  std::array<uchar, 50> header{};
  const qint64 got =
      device.seek(0) ? device.read(reinterpret_cast<char*>(header.data()), header.size()) : 0;
  device.seek(0);
  if (got < 26 || header[0] != 'B' || header[1] != 'M') return true;

  const qint32 dataOffset = qFromLittleEndian<qint32>(header.data() + 10);
  const qint64 headerSize = qFromLittleEndian<quint32>(header.data() + 14);
  qint64 width = 0;
  qint64 height = 0;
  int bitCount = 0;
  qint64 colours = 0;
  if (headerSize == kCoreHeaderSize) {
    width = qFromLittleEndian<quint16>(header.data() + 18);
    height = qFromLittleEndian<quint16>(header.data() + 20);
    bitCount = qFromLittleEndian<quint16>(header.data() + 24);
  } else {
    if (got < qint64{header.size()}) return true;
    const quint32 compression = qFromLittleEndian<quint32>(header.data() + 30);
    if (compression != kRgb && compression != kBitFields) return true;
    width = std::abs(qint64{qFromLittleEndian<qint32>(header.data() + 18)});
    height = std::abs(qint64{qFromLittleEndian<qint32>(header.data() + 22)});
    bitCount = qFromLittleEndian<quint16>(header.data() + 28);
    colours = qFromLittleEndian<quint32>(header.data() + 46);
  }
  if (bitCount <= 8 && colours == 0) colours = qint64{1} << bitCount;
  if (bitCount > 8) colours = 0;

  // Where Qt reads the rows: after the colour table, or at the data offset when that lies later.
  const qint64 tableStart =
      kFileHeaderSize + (headerSize >= kV4HeaderSize ? kInfoHeaderSize : headerSize);
  const qint64 tableEnd = tableStart + colours * (headerSize == kCoreHeaderSize ? 3 : 4);
  const qint64 rowsStart = std::max(tableEnd, qint64{dataOffset});
  const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
  const qint64 available = device.size() - rowsStart;
  if (available < 0) return false;
  // Divided rather than multiplied: a forged header's row size times its height overflows.
  return rowBytes == 0 || available / rowBytes >= height;
}

}  // namespace tonquil
