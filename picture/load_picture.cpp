#include "picture/load_picture.h"

#include <vector>

#include "picture/bmp_reader.h"
#include "picture/byte_source.h"
#include "picture/file_byte_source.h"
#include "picture/icns_reader.h"
#include "picture/ico_directory.h"
#include "picture/picture_limits.h"
#include "picture/pnm_reader.h"
#include "picture/strip_decoder.h"
#include "picture/xpm_reader.h"

namespace tonquil {
namespace {

// An image inside an icon file that does not decode is only passed over.
RgbPicture PngEntry(std::span<const std::uint8_t> png) {
  MemoryByteSource source(png);
  try {
    return DecodePng(source);
  } catch (const PictureLoadError&) {
    return {};
  }
}

// The images are tried from the largest down and the first that decodes is taken. A BMP image's
// cost is bounded by the bytes it holds, a PNG image's only by its size: each counts its size.
RgbPicture ReadLargestIco(std::span<const std::uint8_t> file, int type) {
  const auto entries = ReadIconDirectory(file, type);
  if (!entries) return {};
  TryBudget budget;
  for (const int index : IconTryOrder(*entries)) {
    const IconEntry& entry = (*entries)[static_cast<std::size_t>(index)];
    if (!budget.Take(entry.width * entry.height)) continue;
    const std::span<const std::uint8_t> image = IconEntryData(file, entry);
    RgbPicture picture = entry.png ? PngEntry(image) : ReadIconBmp(image);
    if (!picture.IsNull()) return picture;
  }
  return {};
}

// The formats whose readers need the file whole.
RgbPicture DecodeBytes(std::span<const std::uint8_t> bytes, PictureFormat format) {
  switch (format) {
    case PictureFormat::kXpm:
      return ReadXpm(bytes);
    case PictureFormat::kIco:
      return ReadLargestIco(bytes, kIconType);
    case PictureFormat::kCur:
      return ReadLargestIco(bytes, kCursorType);
    case PictureFormat::kIcns:
      return ReadLargestIcns(bytes, PngEntry);
    default:
      return {};
  }
}

// The file's bytes from where the source stands; nothing is allocated past what it holds.
std::vector<std::uint8_t> ReadAll(ByteSource& source) {
  std::vector<std::uint8_t> bytes;
  constexpr std::int64_t kBlock = 64 * 1024;
  // Room for the last read, which finds the end: growing past a file's size would double it.
  const std::int64_t known = source.Remaining();
  if (known > 0) bytes.reserve(static_cast<std::size_t>(known + kBlock));
  for (;;) {
    const std::size_t used = bytes.size();
    bytes.resize(used + kBlock);
    const std::int64_t got = source.Read(bytes.data() + used, kBlock);
    bytes.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got <= 0) return bytes;
  }
}

RgbPicture Decode(ByteSource& source, PictureFormat format) {
  switch (format) {
    case PictureFormat::kBmp:
      return ReadBmp(source);
    case PictureFormat::kPnm:
      return ReadPnm(source);
    case PictureFormat::kPng:
      return DecodePng(source);
    case PictureFormat::kJpeg:
      return DecodeJpeg(source);
    case PictureFormat::kUnknown:
      return {};
    default:
      return DecodeBytes(ReadAll(source), format);
  }
}

RgbPicture Finish(RgbPicture picture) {
  if (picture.IsNull() || !FitsPictureLimit(picture.width, picture.height)) {
    throw PictureLoadError();
  }
  MakeOpaque(picture);
  return picture;
}

}  // namespace

RgbPicture LoadPicture(const std::string& fileName) {
  const PictureFormat format = FormatOfFileName(fileName);
  if (format == PictureFormat::kUnknown) throw PictureLoadError();
  FileByteSource source(fileName);
  if (!source.ok()) throw PictureLoadError();
  return Finish(Decode(source, format));
}

RgbPicture LoadPicture(std::span<const std::uint8_t> bytes, PictureFormat format) {
  MemoryByteSource source(bytes);
  return Finish(Decode(source, format));
}

RgbPicture LoadPicture(ByteSource& source, PictureFormat format) {
  return Finish(Decode(source, format));
}

PixelView ViewOf(RgbPicture& picture) {
  return PixelView{picture.pixels.get(), picture.width, picture.height, picture.width};
}

}  // namespace tonquil
