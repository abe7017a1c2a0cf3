#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "area_scaler.h"

namespace tonquil {

// A picture's bytes read from a descriptor through a buffer of our own. Until Forget() it keeps
// every byte it has handed out, so a decoder that gives up can pass them on to another.
class InputStream {
 public:
  explicit InputStream(int fd) : fd_(fd) {}

  // Up to `size` bytes; 0 at the end. A read error counts as the end, as for the whole-picture
  // decoders, which see a device that stops giving bytes.
  std::size_t Read(unsigned char* buffer, std::size_t size);

  const std::vector<unsigned char>& kept() const { return kept_; }
  void Forget();

 private:
  int fd_;
  bool keeping_ = true;
  bool ended_ = false;
  std::vector<unsigned char> kept_;
};

// Decodes a picture a few rows at a time into opaque 32-bit pixels (0xFFRRGGBB, transparency
// composited over white), the same pixels the whole-picture loading gives. Every failure throws
// PictureLoadError.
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
};

std::unique_ptr<StripDecoder> MakeJpegStripDecoder(InputStream& input);
std::unique_ptr<StripDecoder> MakePngStripDecoder(InputStream& input);

}  // namespace tonquil
