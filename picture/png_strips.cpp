// PNG with libpng, a few rows at a time or whole, set up as Qt's PNG reader was set up when the
// window used it, so the pixels and the damaged-file results stayed the same.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "base/over_white.h"
#include "picture/format_signature.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"
#include "picture/png_strips.h"

namespace tonquil {
namespace {

// A file that ends inside its last CRC is given these bytes, the CRC of IEND, as Qt's reader did.
constexpr unsigned char kEndChunkCrc[4] = {0xAE, 0x42, 0x60, 0x82};

// Chunks that say nothing about the pixels we make. They are passed over unread, so a file
// cannot make us hold or inflate what it claims there (text, profiles, ...). Unknown chunks are
// passed over too. tRNS and PLTE stay: they give colours.
constexpr png_byte kUnusedChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0"
    "tEXt\0tIME\0zTXt";
constexpr int kUnusedChunkCount = static_cast<int>(sizeof kUnusedChunks / 5);
// What libpng may still allocate for one chunk's data, should any be read.
constexpr png_alloc_size_t kChunkBytes = 64 * 1024;

struct ReadState {
  ByteSource* input;
  bool readingEnd = false;
  bool outOfMemory = false;
  // libpng asks for each chunk's length, data and CRC apart: a file of countless small chunks
  // would take a system call for each.
  std::vector<png_byte> block = std::vector<png_byte>(64 * 1024);
  std::size_t next = 0;
  std::size_t end = 0;
};

// libpng says so in these words when an allocation fails.
extern "C" void PngJumpOnError(png_structp png, png_const_charp message) {
  if (message != nullptr && std::strcmp(message, "Out of memory") == 0) {
    static_cast<ReadState*>(png_get_error_ptr(png))->outOfMemory = true;
  }
  png_longjmp(png, 1);
}

extern "C" void PngKeepQuiet(png_structp, png_const_charp) {}

extern "C" void PngReadData(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  std::size_t done = 0;
  while (done < length) {
    if (state->next == state->end) {
      state->next = 0;
      state->end = static_cast<std::size_t>(std::max<std::int64_t>(
          state->input->Read(state->block.data(), static_cast<std::int64_t>(state->block.size())),
          0));
      if (state->end == 0) break;
    }
    const std::size_t part = std::min(length - done, state->end - state->next);
    std::memcpy(data + done, state->block.data() + state->next, part);
    state->next += part;
    done += part;
  }
  if (done == length) return;
  if (state->readingEnd && length == 4) {
    for (std::size_t i = 0; i < 4; ++i) data[i] = kEndChunkCrc[i];
    return;
  }
  png_error(png, "Read Error");
}

// Rows come out of libpng as blue, green, red, alpha bytes: 0xAARRGGBB on little-endian. Only
// the transparency is left to us, composited over white.
void OverWhiteInPlace(std::uint32_t* pixels, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) pixels[i] = OverWhite(pixels[i]);
}

class PngStripDecoder final : public StripDecoder {
 public:
  // `whole`: the caller takes every row at once, so interlaced pictures are read too.
  PngStripDecoder(ByteSource& input, bool whole) : whole_(whole) {
    state_.input = &input;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_, PngJumpOnError, PngKeepQuiet);
    if (png_ == nullptr) return;
    info_ = png_create_info_struct(png_);
    end_ = png_create_info_struct(png_);
  }

  ~PngStripDecoder() override {
    if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, &end_);
  }

  bool ReadHeader() override {
    if (png_ == nullptr || info_ == nullptr || end_ == nullptr) throw PictureLoadError();
    if (setjmp(png_jmpbuf(png_)) != 0) Fail();
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    png_set_option(png_, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, kUnusedChunkCount);
    png_set_chunk_malloc_max(png_, kChunkBytes);
    png_set_read_fn(png_, &state_, PngReadData);
    png_read_info(png_, info_);
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    if (!FitsPictureLimit(width_, height_)) throw PictureLoadError();
    interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    if (interlaced_ && !whole_) return false;
    const int colourType = png_get_color_type(png_, info_);
    alpha_ =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
    return true;
  }

  PictureSize size() const override { return {width_, height_}; }

  // Running out of memory stays itself, so the caller can say so.
  [[noreturn]] void Fail() const {
    if (state_.outOfMemory) throw std::bad_alloc();
    throw PictureLoadError();
  }

  void Start(PictureSize, bool) override {
    if (setjmp(png_jmpbuf(png_)) != 0) Fail();
    // A tRNS colour key is matched before 16-bit samples are narrowed, against their full
    // values. Narrowing rounds to nearest (v * 255 / 65535).
    png_set_expand(png_);
    png_set_gray_to_rgb(png_);
    png_set_scale_16(png_);
    png_set_bgr(png_);
    png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
    passes_ = interlaced_ ? png_set_interlace_handling(png_) : 1;
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != static_cast<png_size_t>(width_) * 4) {
      throw PictureLoadError();
    }
  }

  void ReadRows(std::uint32_t* rows, std::int64_t count) override {
    if (setjmp(png_jmpbuf(png_)) != 0) Fail();
    // Each pass of an interlaced picture fills its own pixels of every row.
    for (int pass = 0; pass < passes_; ++pass) {
      for (std::int64_t y = 0; y < count; ++y) {
        png_read_row(png_, reinterpret_cast<png_bytep>(rows + y * width_), nullptr);
      }
    }
    if (alpha_) OverWhiteInPlace(rows, count * width_);
  }

  void Finish() override {
    if (setjmp(png_jmpbuf(png_)) != 0) Fail();
    state_.readingEnd = true;
    png_read_end(png_, end_);
  }

 private:
  ReadState state_;
  bool whole_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_infop end_ = nullptr;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  bool interlaced_ = false;
  bool alpha_ = false;
  int passes_ = 1;
};

}  // namespace

std::unique_ptr<StripDecoder> OpenPngStrips(ByteSource& source) {
  return std::make_unique<PngStripDecoder>(source, false);
}

RgbPicture ReadPng(ByteSource& source) {
  PngStripDecoder decoder(source, true);
  return DecodeWhole(decoder);
}

RgbPicture ReadPng(std::span<const std::uint8_t> file) {
  MemoryByteSource source(file);
  return ReadPng(source);
}

bool IsPngStart(std::span<const std::uint8_t> start) {
  return StartsWith(start, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
}

}  // namespace tonquil
