// JPEG with libjpeg, a few rows at a time or whole, set up as Qt's JPEG reader was set up when
// the window used it, so the pixels and the damaged-file results stayed the same. No marker is
// kept (libjpeg skips every marker it is not asked to save), so comments and profiles cost
// nothing.
// jpeglib.h uses size_t and FILE without declaring them.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <new>
#include <vector>

#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"
#include "picture/strip_decoder.h"

namespace tonquil {
namespace {

constexpr std::size_t kInputBlock = 64 * 1024;

// A reduced decode must stay this many times larger than the scaled picture, side by side, so
// that averaging hides how it rounds differently from the full-size decode (measured on the
// tests' pictures: at most one gray level apart, against two with a factor of 6).
constexpr unsigned kMinimumReduction = 8;

struct ErrorHandler {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

extern "C" void JpegJumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorHandler*>(info->err)->jump, 1);
}

extern "C" void JpegKeepQuiet(j_common_ptr) {}

struct Source {
  jpeg_source_mgr manager;
  InputStream* input;
  unsigned char buffer[kInputBlock];
};

extern "C" void JpegStartSource(j_decompress_ptr) {}

// At the end of the data a fake end-of-image marker lets libjpeg finish the picture: the part
// that is missing comes out gray, as it does for the whole-picture path.
extern "C" boolean JpegFillSource(j_decompress_ptr info) {
  auto* source = reinterpret_cast<Source*>(info->src);
  std::size_t got = source->input->Read(source->buffer, sizeof source->buffer);
  if (got == 0) {
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = got;
  return TRUE;
}

extern "C" void JpegSkipSource(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& manager = *info->src;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    JpegFillSource(info);
  }
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

extern "C" void JpegEndSource(j_decompress_ptr) {}

class JpegStripDecoder final : public StripDecoder {
 public:
  explicit JpegStripDecoder(InputStream& input) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = JpegJumpOnError;
    errors_.manager.output_message = JpegKeepQuiet;
    jpeg_create_decompress(&info_);
    source_.input = &input;
    source_.manager.init_source = JpegStartSource;
    source_.manager.fill_input_buffer = JpegFillSource;
    source_.manager.skip_input_data = JpegSkipSource;
    source_.manager.resync_to_restart = jpeg_resync_to_restart;
    source_.manager.term_source = JpegEndSource;
    source_.manager.next_input_byte = nullptr;
    source_.manager.bytes_in_buffer = 0;
    info_.src = &source_.manager;
  }

  ~JpegStripDecoder() override { jpeg_destroy_decompress(&info_); }

  bool ReadHeader() override {
    if (setjmp(errors_.jump) != 0) Fail();
    jpeg_read_header(&info_, TRUE);
    if (!FitsPictureLimit(info_.image_width, info_.image_height)) throw PictureLoadError();
    switch (info_.num_components) {
      case 1:
        info_.out_color_space = JCS_GRAYSCALE;
        break;
      case 3:
        // Straight into 0xFFRRGGBB on little-endian: libjpeg-turbo fills the alpha byte with 0xFF.
        info_.out_color_space = JCS_EXT_BGRA;
        break;
      case 4:
        info_.out_color_space = JCS_CMYK;
        break;
      default:
        return false;
    }
    jpeg_calc_output_dimensions(&info_);
    return true;
  }

  // After libjpeg's error: running out of memory stays itself, so the caller can say so.
  [[noreturn]] void Fail() const {
    if (errors_.manager.msg_code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
    throw PictureLoadError();
  }

  PictureSize size() const override {
    return {static_cast<std::int64_t>(info_.output_width),
            static_cast<std::int64_t>(info_.output_height)};
  }

  void Start(PictureSize wanted, bool allowSmaller) override {
    if (setjmp(errors_.jump) != 0) Fail();
    // Four-channel pixels multiply two channels, which averaging cannot undo: full size only.
    if (allowSmaller && info_.num_components != 4) ChooseScale(wanted);
    jpeg_start_decompress(&info_);
    if (info_.out_color_space != JCS_EXT_BGRA) {
      row_.resize(static_cast<std::size_t>(info_.output_width) * info_.output_components);
    }
  }

  void ReadRows(std::uint32_t* rows, std::int64_t count) override {
    if (setjmp(errors_.jump) != 0) Fail();
    const JDIMENSION width = info_.output_width;
    if (info_.out_color_space == JCS_EXT_BGRA) {
      // Asking for many rows at once lets libjpeg hand out all it has decoded in one call.
      targets_.resize(static_cast<std::size_t>(count));
      for (std::int64_t y = 0; y < count; ++y) {
        targets_[static_cast<std::size_t>(y)] = reinterpret_cast<JSAMPROW>(rows + y * width);
      }
      for (std::int64_t done = 0; done < count;) {
        const JDIMENSION got = jpeg_read_scanlines(&info_, targets_.data() + done,
                                                   static_cast<JDIMENSION>(count - done));
        if (got == 0) throw PictureLoadError();
        done += got;
      }
      return;
    }
    for (std::int64_t y = 0; y < count; ++y) {
      std::uint32_t* out = rows + y * width;
      JSAMPROW target = row_.data();
      if (jpeg_read_scanlines(&info_, &target, 1) != 1) throw PictureLoadError();
      const JSAMPLE* in = row_.data();
      if (info_.out_color_space == JCS_GRAYSCALE) {
        for (JDIMENSION x = 0; x < width; ++x) out[x] = 0xFF000000u | in[x] * 0x010101u;
        continue;
      }
      // Four-channel JPEGs are read as inverted CMYK (what Adobe writes), as the window always has.
      for (JDIMENSION x = 0; x < width; ++x, in += 4) {
        const std::uint32_t k = in[3];
        out[x] = 0xFF000000u | (k * in[0] / 255) << 16 | (k * in[1] / 255) << 8 | (k * in[2] / 255);
      }
    }
  }

  // libjpeg's scaled inverse DCT gives 1/2, 1/4 or 1/8 of the size for a fraction of the work.
  // Only for sides it divides: a last, partial block would stand for less than a whole pixel.
  void ChooseScale(PictureSize wanted) {
    for (const unsigned denominator : {8u, 4u, 2u}) {
      if (info_.image_width % denominator != 0 || info_.image_height % denominator != 0) continue;
      info_.scale_num = 1;
      info_.scale_denom = denominator;
      jpeg_calc_output_dimensions(&info_);
      if (info_.output_width >= kMinimumReduction * wanted.width &&
          info_.output_height >= kMinimumReduction * wanted.height) {
        return;
      }
    }
    info_.scale_denom = 1;
    jpeg_calc_output_dimensions(&info_);
  }

  void Finish() override {
    if (setjmp(errors_.jump) != 0) Fail();
    jpeg_finish_decompress(&info_);
  }

 private:
  jpeg_decompress_struct info_{};
  ErrorHandler errors_{};
  Source source_{};
  std::vector<JSAMPLE> row_;
  std::vector<JSAMPROW> targets_;
};

}  // namespace

std::unique_ptr<StripDecoder> MakeJpegStripDecoder(InputStream& input) {
  return std::make_unique<JpegStripDecoder>(input);
}

RgbPicture DecodeJpeg(ByteSource& source) {
  InputStream input(source);
  const auto decoder = std::make_unique<JpegStripDecoder>(input);
  return DecodeWhole(*decoder);
}

}  // namespace tonquil
