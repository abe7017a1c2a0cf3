#include "ico_directory.h"

#include <QtEndian>
#include <array>
#include <cstring>

namespace tonquil {
namespace {

constexpr qint64 kDirectoryHeaderSize = 6;
constexpr qint64 kEntrySize = 16;
constexpr std::array<unsigned char, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

int PngChannels(int colourType) {
  switch (colourType) {
    case 0:
      return 1;  // gray
    case 2:
      return 3;  // RGB
    case 3:
      return 1;  // palette
    case 4:
      return 2;  // gray and alpha
    case 6:
      return 4;  // RGBA
    default:
      return 0;
  }
}

// Sizes read the way the decoder reads them: a PNG image by its IHDR; a BMP image by the directory
// unless its byte is 0, then by the BMP header (height there counts the mask too).
IconEntry ReadEntryImage(QIODevice& device, const unsigned char* entry, int type) {
  IconEntry image;
  const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
  std::array<unsigned char, 40> header{};
  if (!device.seek(offset)) return image;
  const qint64 got = device.read(reinterpret_cast<char*>(header.data()), header.size());
  if (got >= 26 && std::memcmp(header.data(), kPngSignature.data(), kPngSignature.size()) == 0) {
    if (std::memcmp(header.data() + 12, "IHDR", 4) != 0) return image;
    image.width = qFromBigEndian<quint32>(header.data() + 16);
    image.height = qFromBigEndian<quint32>(header.data() + 20);
    image.depth = header[24] * PngChannels(header[25]);
    return image;
  }
  if (got != static_cast<qint64>(header.size())) return image;
  const quint16 bitCount = qFromLittleEndian<quint16>(header.data() + 14);
  image.width = entry[0] != 0 ? entry[0] : qFromLittleEndian<quint32>(header.data() + 4);
  image.height = entry[1] != 0 ? entry[1] : qFromLittleEndian<quint32>(header.data() + 8) / 2;
  // In a cursor the directory's bit-count field holds the hot spot.
  const quint16 listedBits = type == kIconType ? qFromLittleEndian<quint16>(entry + 6) : 0;
  image.depth = bitCount != 0 ? bitCount : listedBits;
  return image;
}

}  // namespace

std::optional<std::vector<IconEntry>> ReadIconDirectory(QIODevice& device, int type) {
  std::array<unsigned char, kDirectoryHeaderSize> header{};
  if (!device.seek(0) ||
      device.read(reinterpret_cast<char*>(header.data()), header.size()) != kDirectoryHeaderSize) {
    return std::nullopt;
  }
  if (qFromLittleEndian<quint16>(header.data()) != 0 ||
      qFromLittleEndian<quint16>(header.data() + 2) != type) {
    return std::nullopt;
  }
  const int count = qFromLittleEndian<quint16>(header.data() + 4);
  const QByteArray entries = device.read(count * kEntrySize);
  if (entries.size() != count * kEntrySize) return std::nullopt;

  std::vector<IconEntry> images;
  images.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto* entry =
        reinterpret_cast<const unsigned char*>(entries.constData() + i * kEntrySize);
    images.push_back(ReadEntryImage(device, entry, type));
  }
  return images;
}

}  // namespace tonquil
