#pragma once

#include <memory>
#include <string>

#include "picture/byte_source.h"
#include "picture/file_byte_source.h"
#include "picture/picture_format.h"
#include "picture/rgb_picture.h"
#include "picture/strip_decoder.h"

namespace tonquil {

// A picture opened to be converted as it decodes: its rows in strips where its format's decoder
// takes this picture, otherwise the whole picture, loaded exactly as LoadPicture loads it.
class PictureStream {
 public:
  // A picture file (UTF-8 name) in `format`.
  static std::unique_ptr<PictureStream> Open(const std::string& fileName, PictureFormat format);
  // Standard input in `format`, or for kUnknown the format its first bytes announce. It cannot
  // be read twice: what the strips read before they gave up is given again to the whole reader.
  static std::unique_ptr<PictureStream> Open(FileByteSource::StandardInput, PictureFormat format);
  // Both throw PictureLoadError when the input does not open or the picture does not load,
  // std::bad_alloc when memory runs out.

  // The decoder of the rows, its header read; null when the picture was loaded whole.
  StripDecoder* strips() const { return decoder_.get(); }
  // The whole picture, while strips() is null.
  RgbPicture& whole() { return whole_; }

 private:
  PictureStream() = default;
  void Start(PictureFormat format, const std::string* fileName);

  std::unique_ptr<FileByteSource> file_;
  std::unique_ptr<ReplayableSource> replayable_;
  std::unique_ptr<StripDecoder> decoder_;
  RgbPicture whole_;
};

}  // namespace tonquil
