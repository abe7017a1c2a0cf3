// Non-interlaced PNG a row at a time with libpng, set up as Qt's PNG reader sets it up, so the
// pixels and the damaged-file results are the ones of the whole-picture path.
#include <png.h>

#include <csetjmp>
#include <vector>

#include "over_white.h"
#include "picture_limits.h"
#include "picture_load_error.h"
#include "strip_decoder.h"

namespace tonquil {
namespace {

// Qt's reader gives a file that ends inside the last CRC these bytes, the CRC of IEND.
constexpr unsigned char kEndChunkCrc[4] = {0xAE, 0x42, 0x60, 0x82};

struct ReadState {
  InputStream* input;
  bool readingEnd = false;
};

extern "C" void PngJumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

extern "C" void PngKeepQuiet(png_structp, png_const_charp) {}

extern "C" void PngReadData(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  std::size_t done = 0;
  while (done < length) {
    const std::size_t got = state->input->Read(data + done, length - done);
    if (got == 0) break;
    done += got;
  }
  if (done == length) return;
  if (state->readingEnd && length == 4) {
    for (std::size_t i = 0; i < 4; ++i) data[i] = kEndChunkCrc[i];
    return;
  }
  png_error(png, "Read Error");
}

// 16-bit samples to 8 bits, rounded to nearest as Qt's conversion does.
inline std::uint32_t To8(const png_byte* sample) {
  const std::uint32_t value = static_cast<std::uint32_t>(sample[0]) << 8 | sample[1];
  return (value + 128) / 257;
}

class PngStripDecoder final : public StripDecoder {
 public:
  explicit PngStripDecoder(InputStream& input) {
    state_.input = &input;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngJumpOnError, PngKeepQuiet);
    if (png_ == nullptr) return;
    info_ = png_create_info_struct(png_);
    end_ = png_create_info_struct(png_);
  }

  ~PngStripDecoder() override {
    if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, &end_);
  }

  bool ReadHeader() override {
    if (png_ == nullptr || info_ == nullptr || end_ == nullptr) throw PictureLoadError();
    if (setjmp(png_jmpbuf(png_)) != 0) throw PictureLoadError();
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    png_set_option(png_, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_set_read_fn(png_, &state_, PngReadData);
    png_read_info(png_, info_);
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    if (!FitsPictureLimit(width_, height_)) throw PictureLoadError();
    if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) return false;
    const int colourType = png_get_color_type(png_, info_);
    const int depth = png_get_bit_depth(png_, info_);
    const bool transparency = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
    alpha_ = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    wide_ = depth == 16;
    return true;
  }

  PictureSize size() const override { return {width_, height_}; }

  void Start(PictureSize, bool) override {
    if (setjmp(png_jmpbuf(png_)) != 0) throw PictureLoadError();
    png_set_expand(png_);
    png_set_gray_to_rgb(png_);
    png_read_update_info(png_, info_);
    row_.resize(png_get_rowbytes(png_, info_));
  }

  void ReadRows(std::uint32_t* rows, std::int64_t count) override {
    if (setjmp(png_jmpbuf(png_)) != 0) throw PictureLoadError();
    for (std::int64_t y = 0; y < count; ++y) {
      png_read_row(png_, row_.data(), nullptr);
      ExpandRow(rows + y * width_);
    }
  }

  void Finish() override {
    if (setjmp(png_jmpbuf(png_)) != 0) throw PictureLoadError();
    state_.readingEnd = true;
    png_read_end(png_, end_);
  }

 private:
  void ExpandRow(std::uint32_t* out) const {
    const png_byte* in = row_.data();
    const int channels = alpha_ ? 4 : 3;
    const int step = wide_ ? 2 * channels : channels;
    for (std::int64_t x = 0; x < width_; ++x, in += step) {
      std::uint32_t c[4];
      for (int i = 0; i < channels; ++i) c[i] = wide_ ? To8(in + 2 * i) : in[i];
      if (alpha_) {
        for (int i = 0; i < 3; ++i) c[i] = OverWhite(c[i], c[3]);
      }
      out[x] = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
    }
  }

  ReadState state_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_infop end_ = nullptr;
  std::int64_t width_ = 0;
  std::int64_t height_ = 0;
  bool alpha_ = false;
  bool wide_ = false;
  std::vector<png_byte> row_;
};

}  // namespace

std::unique_ptr<StripDecoder> MakePngStripDecoder(InputStream& input) {
  return std::make_unique<PngStripDecoder>(input);
}

}  // namespace tonquil
