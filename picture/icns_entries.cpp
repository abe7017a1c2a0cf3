#include "icns_entries.h"

#include <QByteArray>
#include <QtEndian>

namespace tonquil {
namespace {

constexpr qint64 kEntryHeader = 8;  // a four-letter type and a big-endian length

quint32 LengthAt(const QByteArray& bytes, qint64 offset) {
  return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// Side in pixels of the classic 24-bit entries, whose channels are run-length packed; 0 otherwise.
int PackedSide(const QByteArray& type) {
  if (type == "is32") return 16;
  if (type == "il32") return 32;
  if (type == "ih32") return 48;
  if (type == "it32") return 128;
  return 0;
}

// True when the packed red, green and blue planes each cover every pixel. Qt's decoder leaves the
// pixels of a plane that ends early unset, and they would show whatever memory held.
bool PackedPlanesComplete(const char* data, qint64 length, qint64 pixels) {
  if (length >= 3 * pixels) return true;  // stored unpacked
  qint64 position = 0;
  for (int plane = 0; plane < 3; ++plane) {
    for (qint64 filled = 0; filled < pixels;) {
      if (position >= length) return false;
      const auto control = static_cast<unsigned char>(data[position++]);
      const qint64 count = control >= 0x80 ? control - 125 : control + 1;
      const qint64 bytes = control >= 0x80 ? 1 : count;
      if (position + bytes > length) return false;
      position += bytes;
      filled += count;
    }
  }
  return true;
}

}  // namespace

bool IcnsEntriesFit(QIODevice& device) {
  if (!device.seek(0)) return false;
  const QByteArray bytes = device.readAll();
  device.seek(0);
  const qint64 size = bytes.size();
  if (size < kEntryHeader || !bytes.startsWith("icns")) return true;  // the decoder refuses it

  for (qint64 offset = kEntryHeader; offset + kEntryHeader <= size;) {
    const qint64 length = LengthAt(bytes, offset + 4);
    if (length < kEntryHeader || length > size - offset) return false;
    const QByteArray type = bytes.mid(offset, 4);
    if (const int side = PackedSide(type); side > 0) {
      // it32 data begins with four bytes of zero before the planes.
      const qint64 skip = kEntryHeader + (type == "it32" ? 4 : 0);
      if (length < skip ||
          !PackedPlanesComplete(bytes.constData() + offset + skip, length - skip, side * side)) {
        return false;
      }
    }
    if (type == "TOC ") {
      for (qint64 item = offset + kEntryHeader; item + kEntryHeader <= offset + length;
           item += kEntryHeader) {
        const qint64 itemLength = LengthAt(bytes, item + 4);
        if (itemLength < kEntryHeader || itemLength > size) return false;
      }
    }
    offset += length;
  }
  return true;
}

}  // namespace tonquil
