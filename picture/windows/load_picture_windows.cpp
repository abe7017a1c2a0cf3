#include <windows.h>

#include <new>
#include <vector>

#include "bmp_reader.h"
#include "bmp_rows.h"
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

RgbPicture WicFrame(const GUID& container, const std::wstring& fileName) {
  WicDecoder decoder(container, fileName);
  if (!decoder.ok() || decoder.FrameCount() < 1) return {};
  return decoder.Decode(0);
}

// The BMP variants that Qt reads wrong on Linux go to our own reader here too, so both systems
// agree; WIC reads the rest once the rows are known to be there.
RgbPicture ReadBmpFile(const std::wstring& fileName) {
  FileByteSource file(fileName);
  std::vector<std::uint8_t> start(kBmpStartBytes);
  if (!file.ok()) return {};
  start.resize(static_cast<std::size_t>(file.Read(start.data(), kBmpStartBytes)));
  if (IsOwnBmpVariant(start)) {
    FileByteSource source(fileName);
    return ReadBmp(source);
  }
  if (!BmpHoldsItsRows(start, file.size())) return {};
  return WicFrame(GUID_ContainerFormatBmp, fileName);
}

// The images are tried from the largest down and the first that decodes is taken, as on Linux:
// masked BMP images by our own reader, the others by WIC's icon decoder. That decoder refuses
// cursors, so a cursor is handed to it as the icon it otherwise is (the type word says 1; the
// hot spot in the entries' planes and bit count fields is not read for the images).
RgbPicture ReadLargestIco(const std::wstring& fileName, int type) {
  FileByteSource source(fileName);
  std::vector<std::uint8_t> file;
  if (!source.ReadAll(file)) return {};
  const auto entries = ReadIconDirectory(file, type);
  if (!entries) return {};
  std::vector<std::uint8_t> asIcon = file;
  asIcon[2] = kIconType;
  std::optional<WicDecoder> decoder;
  for (const int index : IconTryOrder(*entries)) {
    const IconEntry& entry = (*entries)[static_cast<std::size_t>(index)];
    RgbPicture picture;
    if (IsMaskedBmpEntry(entry)) {
      picture = ReadIconBmp(std::span<const std::uint8_t>(file).subspan(entry.offset));
    } else {
      if (!decoder) decoder.emplace(GUID_ContainerFormatIco, asIcon);
      if (!decoder->ok() || index >= decoder->FrameCount()) continue;
      picture = decoder->Decode(index);
    }
    if (!picture.IsNull() && FitsPictureLimit(picture.width, picture.height)) return picture;
  }
  return {};
}

RgbPicture Decode(const std::wstring& fileName, PictureFormat format) {
  switch (format) {
    case PictureFormat::kBmp:
      return ReadBmpFile(fileName);
    case PictureFormat::kPng:
      return WicFrame(GUID_ContainerFormatPng, fileName);
    case PictureFormat::kJpeg:
      return WicFrame(GUID_ContainerFormatJpeg, fileName);
    case PictureFormat::kXpm: {
      FileByteSource source(fileName);
      std::vector<std::uint8_t> file;
      return source.ReadAll(file) ? ReadXpm(file) : RgbPicture{};
    }
    case PictureFormat::kPnm: {
      FileByteSource source(fileName);
      return source.ok() ? ReadPnm(source) : RgbPicture{};
    }
    case PictureFormat::kIco:
      return ReadLargestIco(fileName, kIconType);
    case PictureFormat::kCur:
      return ReadLargestIco(fileName, kCursorType);
    case PictureFormat::kIcns: {
      // Windows' WIC has no ICNS decoder (wine's has, but it is not there to rely on).
      FileByteSource source(fileName);
      std::vector<std::uint8_t> file;
      if (!source.ReadAll(file)) return {};
      return ReadLargestIcns(file, [](std::span<const std::uint8_t> png) {
        WicDecoder decoder(GUID_ContainerFormatPng, png);
        return decoder.ok() && decoder.FrameCount() > 0 ? decoder.Decode(0) : RgbPicture{};
      });
    }
    default:
      return {};
  }
}

}  // namespace

RgbPicture LoadPicture(const std::string& fileName) {
  const PictureFormat format = FormatOfFileName(fileName);
  std::wstring wideName;
  if (format == PictureFormat::kUnknown || !WideFromUtf8(fileName, wideName)) {
    throw PictureLoadError();
  }
  try {
    RgbPicture picture = Decode(wideName, format);
    if (picture.IsNull() || !FitsPictureLimit(picture.width, picture.height)) {
      throw PictureLoadError();
    }
    MakeOpaque(picture);
    return picture;
  } catch (const std::bad_alloc&) {  // a picture too large for the memory left fails like any other
    throw PictureLoadError();
  }
}

PixelView ViewOf(RgbPicture& picture) {
  return PixelView{picture.pixels.get(), picture.width, picture.height, picture.width};
}

}  // namespace tonquil
