#include <windows.h>

#include <algorithm>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "bmp_reader.h"
#include "bmp_rows.h"
#include "byte_source.h"
#include "file_byte_source.h"
#include "icns_reader.h"
#include "ico_directory.h"
#include "load_picture.h"
#include "picture_format.h"
#include "picture_limits.h"
#include "pnm_reader.h"
#include "wic_decoder.h"
#include "wide_text.h"
#include "xpm_reader.h"

namespace tonquil {
namespace {

RgbPicture FirstFrame(const WicDecoder& decoder) {
  if (!decoder.ok() || decoder.FrameCount() < 1) return {};
  return decoder.Decode(0);
}

RgbPicture ReadBmpFile(const std::wstring& fileName) {
  FileByteSource file(fileName);
  std::vector<std::uint8_t> start(kBmpStartBytes);
  if (!file.ok()) return {};
  start.resize(static_cast<std::size_t>(file.Read(start.data(), kBmpStartBytes)));
  return ReadBmpWith(
      start, file.size(),
      [&] {
        FileByteSource source(fileName);
        return ReadBmp(source);
      },
      [&] { return FirstFrame(WicDecoder(GUID_ContainerFormatBmp, fileName)); });
}

// The images are tried from the largest down and the first that decodes is taken, as on Linux:
// masked BMP images by our own reader, the others by WIC's icon decoder. That decoder refuses
// cursors, so a cursor is handed to it as the icon it otherwise is (the type word says 1; the
// hot spot in the entries' planes and bit count fields is not read for the images).
RgbPicture ReadLargestIco(std::span<const std::uint8_t> file, int type) {
  const auto entries = ReadIconDirectory(file, type);
  if (!entries) return {};
  std::vector<std::uint8_t> asIcon(file.begin(), file.end());
  asIcon[2] = kIconType;
  std::optional<WicDecoder> decoder;
  for (const int index : IconTryOrder(*entries)) {
    const IconEntry& entry = (*entries)[static_cast<std::size_t>(index)];
    RgbPicture picture;
    if (IsMaskedBmpEntry(entry)) {
      picture = ReadIconBmp(file.subspan(entry.offset));
    } else {
      if (!decoder) decoder.emplace(GUID_ContainerFormatIco, asIcon);
      if (!decoder->ok() || index >= decoder->FrameCount()) continue;
      picture = decoder->Decode(index);
    }
    if (!picture.IsNull() && FitsPictureLimit(picture.width, picture.height)) return picture;
  }
  return {};
}

// Every format from bytes in memory.
RgbPicture DecodeBytes(std::span<const std::uint8_t> bytes, PictureFormat format) {
  switch (format) {
    case PictureFormat::kBmp:
      return ReadBmpWith(
          bytes.first(std::min(bytes.size(), std::size_t{kBmpStartBytes})),
          static_cast<std::int64_t>(bytes.size()),
          [&] {
            MemoryByteSource source(bytes);
            return ReadBmp(source);
          },
          [&] { return FirstFrame(WicDecoder(GUID_ContainerFormatBmp, bytes)); });
    case PictureFormat::kPng:
      return FirstFrame(WicDecoder(GUID_ContainerFormatPng, bytes));
    case PictureFormat::kJpeg:
      return FirstFrame(WicDecoder(GUID_ContainerFormatJpeg, bytes));
    case PictureFormat::kXpm:
      return ReadXpm(bytes);
    case PictureFormat::kPnm: {
      MemoryByteSource source(bytes);
      return ReadPnm(source);
    }
    case PictureFormat::kIco:
      return ReadLargestIco(bytes, kIconType);
    case PictureFormat::kCur:
      return ReadLargestIco(bytes, kCursorType);
    case PictureFormat::kIcns:
      // Windows' WIC has no ICNS decoder (wine's has, but it is not there to rely on).
      return ReadLargestIcns(bytes, [](std::span<const std::uint8_t> png) {
        return FirstFrame(WicDecoder(GUID_ContainerFormatPng, png));
      });
    default:
      return {};
  }
}

// A file: the formats whose readers stream read it as they go, the others whole.
RgbPicture Decode(const std::wstring& fileName, PictureFormat format) {
  switch (format) {
    case PictureFormat::kBmp:
      return ReadBmpFile(fileName);
    case PictureFormat::kPng:
      return FirstFrame(WicDecoder(GUID_ContainerFormatPng, fileName));
    case PictureFormat::kJpeg:
      return FirstFrame(WicDecoder(GUID_ContainerFormatJpeg, fileName));
    case PictureFormat::kPnm: {
      FileByteSource source(fileName);
      return source.ok() ? ReadPnm(source) : RgbPicture{};
    }
    default: {
      FileByteSource source(fileName);
      std::vector<std::uint8_t> file;
      return source.ReadAll(file) ? DecodeBytes(file, format) : RgbPicture{};
    }
  }
}

template <typename DecodeStep>
RgbPicture Finish(DecodeStep decode) {
  try {
    RgbPicture picture = decode();
    if (picture.IsNull() || !FitsPictureLimit(picture.width, picture.height)) {
      throw PictureLoadError();
    }
    MakeOpaque(picture);
    return picture;
  } catch (const std::bad_alloc&) {  // a picture too large for the memory left fails like any other
    throw PictureLoadError();
  }
}

}  // namespace

RgbPicture LoadPicture(const std::string& fileName) {
  const PictureFormat format = FormatOfFileName(fileName);
  std::wstring wideName;
  if (format == PictureFormat::kUnknown || !WideFromUtf8(fileName, wideName)) {
    throw PictureLoadError();
  }
  return Finish([&] { return Decode(wideName, format); });
}

RgbPicture LoadPicture(std::span<const std::uint8_t> bytes, PictureFormat format) {
  return Finish([&] { return DecodeBytes(bytes, format); });
}

PixelView ViewOf(RgbPicture& picture) {
  return PixelView{picture.pixels.get(), picture.width, picture.height, picture.width};
}

}  // namespace tonquil
