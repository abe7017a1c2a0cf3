#pragma once

#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rgb_picture.h"

namespace tonquil {

// One container format's WIC decoder over a file or a part of one. The decoder is the one of the
// format the name chose, never one picked from the content.
class WicDecoder {
 public:
  // Reads the file as the decoder needs it, so a large picture is never held twice.
  WicDecoder(const GUID& container, const std::wstring& fileName);
  // Reads a copy of `bytes`, such as one image of an icon file.
  WicDecoder(const GUID& container, std::span<const std::uint8_t> bytes);
  ~WicDecoder();
  WicDecoder(const WicDecoder&) = delete;
  WicDecoder& operator=(const WicDecoder&) = delete;

  // False when the decoder does not take the bytes.
  bool ok() const { return decoder_ != nullptr; }
  int FrameCount() const;
  // The frame's size from its header, before anything large is allocated.
  bool FrameSize(int index, int& width, int& height) const;
  // The frame, alpha not premultiplied; null when it does not decode or is larger than a picture
  // may be.
  RgbPicture Decode(int index) const;

 private:
  void Open(const GUID& container, IStream* stream);

  IWICImagingFactory* factory_ = nullptr;
  IStream* stream_ = nullptr;
  IWICBitmapDecoder* decoder_ = nullptr;
  bool comStarted_ = false;
};

}  // namespace tonquil
