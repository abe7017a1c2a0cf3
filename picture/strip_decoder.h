#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/picture_size.h"
#include "picture/rgb_picture.h"

namespace tonquil {

// Strips of decoded samples that still have to become pixels, so that the last step of decoding
// can run on the thread that takes the rows, beside the decoding of the next strips.
class RawStrips {
 public:
  virtual ~RawStrips() = default;
  // The room one strip takes.
  virtual std::size_t StripBytes() const = 0;
  // Decodes the next strip into `strip`; returns how many rows it develops into (0 after the
  // last). Throws as ReadRows does.
  virtual std::int64_t Read(std::uint8_t* strip) = 0;
  // Rows `first` to first + count - 1 of a strip that Read() filled, one after the other. Reads
  // only the strip and what Start() settled, so it may run while Read() fills another strip.
  virtual void Develop(const std::uint8_t* strip, std::int64_t first, std::int64_t count,
                       std::uint32_t* rows) const = 0;
};

// Decodes a picture a few rows at a time into opaque 32-bit pixels (0xFFRRGGBB, transparency
// composited over white), the same pixels the whole-picture loading gives. Every failure throws
// PictureLoadError, except running out of memory, which throws std::bad_alloc.
class StripDecoder {
 public:
  virtual ~StripDecoder() = default;

  // Reads the header. False when this picture must take the whole-picture path.
  virtual bool ReadHeader() = 0;
  // The picture's size; after Start(), the size of the rows it gives.
  virtual PictureSize size() const = 0;
  // Starts decoding. A decoder may give smaller rows when `wanted` (no larger than the picture)
  // is much smaller, as long as they stay larger than `wanted`; the full size unless allowed.
  virtual void Start(PictureSize wanted, bool allowSmaller) = 0;
  // The next `count` rows, size().width pixels each, one after the other.
  virtual void ReadRows(std::uint32_t* rows, std::int64_t count) = 0;
  // After the last row: reads the rest as the whole-picture decoder does, failing where it fails.
  virtual void Finish() = 0;
  // After Start(): the picture's rows as raw strips instead of ReadRows, where the decoder has
  // them for this picture; null otherwise. Use one or the other.
  virtual RawStrips* Raw() { return nullptr; }
  // After the last row: what the decoder had to fill in because the picture is damaged, as one
  // sentence; empty for a picture without damage.
  virtual std::string Damage() const { return {}; }
};

// Every row of a picture at once, through the decoder whose header is still to be read.
RgbPicture DecodeWhole(StripDecoder& decoder);

}  // namespace tonquil
