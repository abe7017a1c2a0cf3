/*
 * Wraps a WIC bitmap decoder opened over either a file stream or a memory stream of the bytes.
 * Open takes over the stream, starts COM, creates the imaging factory and a decoder for the given
 * container, and keeps that decoder only when it accepts the stream. FrameCount, FrameSize and
 * Decode all go through decoder_ and give 0, false or a null picture when it is absent. Decode
 * converts most frames to 32bppBGRA, but copies 16-bit-a-channel layouts row by row and narrows
 * them itself. The destructor releases what Open acquired and calls CoUninitialize only when
 * CoInitializeEx succeeded.
 */
#include "wic_decoder.h"

#include <shlwapi.h>

#include <algorithm>
#include <climits>
#include <new>

#include "picture_limits.h"

namespace tonquil {
namespace {

// Null-safe, and clears the pointer so a second call does nothing.
template <typename T>
void Release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// Formats with 16 bits a channel are copied as WIC gives them and narrowed here, rounding as Qt
// does on Linux, so the two systems give the same bytes. Samples a pixel, and where red, green,
// blue and alpha sit (-1: none; gray has red only).
struct WideLayout {
  const GUID* format;
  int samples;
  int red, green, blue, alpha;
};

// Searched linearly by WideLayoutOf, so the order of entries does not matter.
constexpr WideLayout kWideLayouts[] = {
    {&GUID_WICPixelFormat16bppGray, 1, 0, 0, 0, -1}, {&GUID_WICPixelFormat48bppRGB, 3, 0, 1, 2, -1},
    {&GUID_WICPixelFormat48bppBGR, 3, 2, 1, 0, -1},  {&GUID_WICPixelFormat64bppRGBA, 4, 0, 1, 2, 3},
    {&GUID_WICPixelFormat64bppBGRA, 4, 2, 1, 0, 3},
};

const WideLayout* WideLayoutOf(const WICPixelFormatGUID& format) {
  for (const WideLayout& layout : kWideLayouts) {
    if (IsEqualGUID(format, *layout.format)) return &layout;
  }
  return nullptr;
}

// Divides by 257 rounding to nearest, mapping 0..65535 onto 0..255: 65535 gives (65663 − 256) >> 8
// = 255, 32896 gives (33024 − 129) >> 8 = 128, and 0 gives 128 >> 8 = 0.
std::uint32_t Narrow(std::uint16_t sample) {
  return (static_cast<std::uint32_t>(sample) + 128 -
          ((static_cast<std::uint32_t>(sample) + 128) >> 8)) >>
         8;
}

}  // namespace

WicDecoder::WicDecoder(const GUID& container, const std::wstring& fileName) {
  IStream* stream = nullptr;
  if (SUCCEEDED(SHCreateStreamOnFileEx(fileName.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE,
                                       FILE_ATTRIBUTE_NORMAL, FALSE, nullptr, &stream))) {
    Open(container, stream);
  }
}

WicDecoder::WicDecoder(const GUID& container, std::span<const std::uint8_t> bytes) {
  // SHCreateMemStream takes a UINT size, so a larger span leaves stream_ and decoder_ null and
  // ok() false.
  if (bytes.size() > UINT_MAX) return;
  Open(container, SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
}

// Takes over `stream` (which may be null).
void WicDecoder::Open(const GUID& container, IStream* stream) {
  stream_ = stream;
  if (stream_ == nullptr) return;
  // S_FALSE also counts as started and needs its CoUninitialize; RPC_E_CHANGED_MODE means COM is
  // already running on this thread in another mode, usable but not ours to end.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  comStarted_ = SUCCEEDED(com);
  if (FAILED(com) && com != RPC_E_CHANGED_MODE) return;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory_)))) {
    return;
  }
  IWICBitmapDecoder* decoder = nullptr;
  if (FAILED(factory_->CreateDecoder(container, nullptr, &decoder))) return;
  // On failure the local decoder is released here, since decoder_ stays null and the destructor
  // would not see it.
  if (FAILED(decoder->Initialize(stream_, WICDecodeMetadataCacheOnDemand))) {
    decoder->Release();
    return;
  }
  decoder_ = decoder;
}

WicDecoder::~WicDecoder() {
  Release(decoder_);
  Release(stream_);
  Release(factory_);
  if (comStarted_) CoUninitialize();
}

int WicDecoder::FrameCount() const {
  UINT count = 0;
  if (decoder_ == nullptr || FAILED(decoder_->GetFrameCount(&count))) return 0;
  // WIC counts in UINT; a count above INT_MAX is clamped.
  return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

bool WicDecoder::FrameSize(int index, int& width, int& height) const {
  IWICBitmapFrameDecode* frame = nullptr;
  if (decoder_ == nullptr || FAILED(decoder_->GetFrame(static_cast<UINT>(index), &frame))) {
    return false;
  }
  UINT w = 0;
  UINT h = 0;
  // A size that does not fit an int reports false, so callers must check the result before using
  // width and height.
  const bool known = SUCCEEDED(frame->GetSize(&w, &h)) && w <= INT_MAX && h <= INT_MAX;
  frame->Release();
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return known;
}

RgbPicture WicDecoder::Decode(int index) const {
  IWICBitmapFrameDecode* frame = nullptr;
  if (decoder_ == nullptr || FAILED(decoder_->GetFrame(static_cast<UINT>(index), &frame))) {
    return {};
  }
  RgbPicture picture;
  bool decoded = false;
  UINT width = 0;
  UINT height = 0;
  WICPixelFormatGUID native{};
  IWICBitmapSource* converted = nullptr;
  // The size is checked before the pixels are allocated, so a huge header costs nothing.
  if (SUCCEEDED(frame->GetSize(&width, &height)) && FitsPictureLimit(width, height) &&
      SUCCEEDED(frame->GetPixelFormat(&native))) {
    const WideLayout* wide = WideLayoutOf(native);
    IWICBitmapSource* source = frame;
    // Wide layouts are read straight from the frame; if conversion fails for any other format,
    // converted stays null and the frame gives a null picture.
    if (wide == nullptr &&
        SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame, &converted))) {
      source = converted;
    }
    if (wide != nullptr || converted != nullptr) {
      try {
        picture = AllocatePicture(static_cast<int>(width), static_cast<int>(height));
        picture.hasAlpha = true;
        // Cleared first: whatever a decoder leaves out (skipped run-length pixels) is never
        // memory from before.
        const std::size_t count = std::size_t{width} * height;
        std::fill_n(picture.pixels.get(), count, 0u);
        if (wide == nullptr) {
          // 32bppBGRA in memory is $AARRGGBB on a little-endian machine.
          decoded = SUCCEEDED(source->CopyPixels(nullptr, width * 4, static_cast<UINT>(count * 4),
                                                 reinterpret_cast<BYTE*>(picture.pixels.get())));
        } else {
          // Bytes in one row of 16-bit samples: a 100-pixel 64bppRGBA row is 100 × 2 × 4 = 800.
          const UINT rowBytes = width * 2 * static_cast<UINT>(wide->samples);
          std::vector<std::uint16_t> row(std::size_t{width} * wide->samples);
          decoded = true;
          for (UINT y = 0; decoded && y < height; ++y) {
            const WICRect line{0, static_cast<INT>(y), static_cast<INT>(width), 1};
            // After a failed row, decoded is false, so neither loop runs again and the picture is
            // discarded.
            decoded = SUCCEEDED(
                source->CopyPixels(&line, rowBytes, rowBytes, reinterpret_cast<BYTE*>(row.data())));
            std::uint32_t* out = picture.Row(static_cast<int>(y));
            for (UINT x = 0; decoded && x < width; ++x) {
              const std::uint16_t* p = row.data() + std::size_t{x} * wide->samples;
              // Gray has red, green and blue all at index 0, so its three channels come out equal;
              // formats without alpha are opaque.
              const std::uint32_t alpha = wide->alpha < 0 ? 255 : Narrow(p[wide->alpha]);
              out[x] = alpha << 24 | Narrow(p[wide->red]) << 16 | Narrow(p[wide->green]) << 8 |
                       Narrow(p[wide->blue]);
            }
          }
        }
      } catch (const std::bad_alloc&) {
        // Running out of memory is turned into a null picture rather than an exception.
        decoded = false;
      }
    }
  }
  Release(converted);
  frame->Release();
  if (!decoded) return {};
  return picture;
}

}  // namespace tonquil
