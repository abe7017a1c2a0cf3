#include "icns_entries.h"

#include <QByteArray>
#include <QtEndian>

namespace tonquil {
namespace {

constexpr qint64 kEntryHeader = 8;  // a four-letter type and a big-endian length

quint32 LengthAt(const QByteArray& bytes, qint64 offset) {
  return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// The entry types a real ICNS file holds. Unpacked classic images need `rawBytes` of data;
// packed 24-bit ones have `packedPixels` per plane; 0 means the decoder checks the content itself.
struct EntryType {
  const char* type;
  qint64 rawBytes;
  qint64 packedPixels;
};

constexpr EntryType kEntryTypes[] = {
    {"ICN#", 256, 0},   {"icm#", 48, 0},   {"ics#", 64, 0},   {"ich#", 576, 0},  {"icm4", 96, 0},
    {"ics4", 128, 0},   {"icl4", 512, 0},  {"ich4", 1152, 0}, {"icm8", 192, 0},  {"ics8", 256, 0},
    {"icl8", 1024, 0},  {"ich8", 2304, 0}, {"s8mk", 256, 0},  {"l8mk", 1024, 0}, {"h8mk", 2304, 0},
    {"t8mk", 16384, 0}, {"is32", 0, 256},  {"il32", 0, 1024}, {"ih32", 0, 2304}, {"it32", 0, 16384},
    {"icp4", 0, 0},     {"icp5", 0, 0},    {"icp6", 0, 0},    {"ic04", 0, 0},    {"ic05", 0, 0},
    {"ic07", 0, 0},     {"ic08", 0, 0},    {"ic09", 0, 0},    {"ic10", 0, 0},    {"ic11", 0, 0},
    {"ic12", 0, 0},     {"ic13", 0, 0},    {"ic14", 0, 0},    {"icsb", 0, 0},    {"icsB", 0, 0},
    {"sb24", 0, 0},     {"SB24", 0, 0},    {"TOC ", 0, 0},    {"icnV", 0, 0},    {"name", 0, 0},
    {"info", 0, 0},
};

const EntryType* FindEntryType(const QByteArray& type) {
  for (const EntryType& known : kEntryTypes) {
    if (type == known.type) return &known;
  }
  return nullptr;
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
  // Qt's decoder reads entries even without the file's own header; a real file always has one.
  if (size < kEntryHeader || !bytes.startsWith("icns")) return false;

  for (qint64 offset = kEntryHeader; offset + kEntryHeader <= size;) {
    const qint64 length = LengthAt(bytes, offset + 4);
    if (length < kEntryHeader || length > size - offset) return false;
    // Qt's decoder also guesses at unknown types, and leaves pixels unset where data runs short.
    const QByteArray type = bytes.mid(offset, 4);
    const EntryType* known = FindEntryType(type);
    if (known == nullptr) return false;
    const qint64 dataLength = length - kEntryHeader;
    if (dataLength < known->rawBytes) return false;
    if (known->packedPixels > 0) {
      // it32 data begins with four bytes of zero before the planes.
      const qint64 skip = type == "it32" ? 4 : 0;
      if (dataLength < skip ||
          !PackedPlanesComplete(bytes.constData() + offset + kEntryHeader + skip, dataLength - skip,
                                known->packedPixels)) {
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
