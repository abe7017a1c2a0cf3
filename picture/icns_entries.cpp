#include "icns_entries.h"

#include <QByteArray>
#include <QtEndian>

namespace tonquil {
namespace {

constexpr qint64 kEntryHeader = 8;  // a four-letter type and a big-endian length

quint32 LengthAt(const QByteArray& bytes, qint64 offset) {
  return qFromBigEndian<quint32>(bytes.constData() + offset);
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
    if (bytes.mid(offset, 4) == "TOC ") {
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
