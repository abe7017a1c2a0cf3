/*
 * Each LoadPicture overload ends in Load. Load decodes with the format table's whole-picture
 * reader for that format, rejects a size outside the picture limit, then passes the pixels through
 * MakeOpaque. ViewOf gives the engine a view of the picture's own pixels, with its stride equal to
 * its width.
 */
#include "picture/load_picture.h"

#include "picture/byte_source.h"
#include "picture/file_byte_source.h"
#include "picture/format_table.h"
#include "picture/picture_limits.h"

namespace tonquil {
namespace {

RgbPicture Load(ByteSource& source, PictureFormat format) {
  RgbPicture picture = RowOf(format).read(source);
  // A zero or negative width or height also fails here, because FitsPictureLimit needs both to be
  // positive.
  if (!FitsPictureLimit(picture.width, picture.height)) throw PictureLoadError();
  MakeOpaque(picture);
  return picture;
}

}  // namespace

RgbPicture LoadPicture(const std::string& fileName) {
  const PictureFormat format = FormatOfFileName(fileName);
  if (format == PictureFormat::kUnknown) throw PictureLoadError();
  FileByteSource source(fileName);
  if (!source.ok()) throw PictureLoadError();
  return Load(source, format);
}

RgbPicture LoadPicture(std::span<const std::uint8_t> bytes, PictureFormat format) {
  MemoryByteSource source(bytes);
  return Load(source, format);
}

RgbPicture LoadPicture(ByteSource& source, PictureFormat format) { return Load(source, format); }

PixelView ViewOf(RgbPicture& picture) {
  return PixelView{picture.pixels.get(), picture.width, picture.height, picture.width};
}

}  // namespace tonquil
