// JPEG with libjpeg, a few rows at a time or whole, set up as Qt's JPEG reader was set up when
// the window used it, so the pixels and the damaged-file results stayed the same. No marker is
// kept (libjpeg skips every marker it is not asked to save), so comments and profiles cost
// nothing.
// jpeglib.h uses size_t and FILE without declaring them.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "picture/format_signature.h"
#include "picture/jpeg_develop.h"
#include "picture/jpeg_strips.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"

namespace tonquil {
namespace {

constexpr std::size_t kInputBlock = 64 * 1024;

// A reduced decode must stay this many times larger than the scaled picture, side by side, so
// that averaging hides how it rounds differently from the full-size decode (measured on the
// tests' pictures: at most one gray level apart, against two with a factor of 6).
constexpr unsigned kMinimumReduction = 8;

// A progressive or multi-scan JPEG keeps every coefficient until its last scan: 2 bytes a
// sample, so 6 a pixel at 4:4:4. libjpeg may have what the largest picture's pixels would take;
// above that, with no backing store, it fails before allocating.
constexpr long kMaxJpegMemory = static_cast<long>(kMaxPictureBytes);

// Every scan is a pass over the coefficients of its components, however few bytes it has. The
// scripts of libjpeg's own tools stop at 100 scans (cjpeg and jpegtran -scans), libjpeg's
// progressive script writes at most 18 (CMYK; 10 for YCbCr), and mozjpeg's scan search chooses
// among 64: 100 passes every file a real encoder writes.
constexpr int kMaxScans = 100;
// The blocks all scans may visit: 12 passes over the largest picture's blocks at full
// resolution. libjpeg's progressive script makes at most that many over any picture within the
// memory limit (8 over a 16384 x 16384 YCbCr 4:2:0 one, 12 over the largest CMYK one), and
// empty scans over a huge declared picture cost no more than about two seconds.
constexpr std::int64_t kMaxScanBlocks = 12 * (kMaxPicturePixels / (DCTSIZE * DCTSIZE));

struct ErrorHandler {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  // libjpeg's first warning, which says a picture is damaged, and the iMCU row it came at.
  int firstWarning = 0;
  JDIMENSION firstWarningRow = 0;
};

// Charges each scan, as it starts, the blocks it will visit.
struct ScanGuard {
  jpeg_progress_mgr manager;
  ErrorHandler* errors;
  int scan = 0;
  std::int64_t blocks = 0;
};

extern "C" void JpegJumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorHandler*>(info->err)->jump, 1);
}

extern "C" void JpegKeepQuiet(j_common_ptr) {}

// Warnings are kept, not shown: libjpeg carries on over damaged data (filling in gray), and
// what it filled in is reported once the picture is done.
extern "C" void JpegNoteWarning(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
  if (handler->manager.num_warnings++ == 0) {
    handler->firstWarning = handler->manager.msg_code;
    handler->firstWarningRow = reinterpret_cast<j_decompress_ptr>(info)->input_iMCU_row;
  }
}

extern "C" void JpegWatchScans(j_common_ptr common) {
  auto* info = reinterpret_cast<j_decompress_ptr>(common);
  auto* guard = reinterpret_cast<ScanGuard*>(info->progress);
  if (info->input_scan_number == guard->scan) return;
  guard->scan = info->input_scan_number;
  // An interleaved scan visits every block of its MCUs; a single-component one has one block an
  // MCU, which libjpeg counts the same way.
  guard->blocks += std::int64_t{info->MCUs_per_row} * info->MCU_rows_in_scan * info->blocks_in_MCU;
  if (guard->scan > kMaxScans || guard->blocks > kMaxScanBlocks) {
    guard->errors->manager.msg_code = JERR_BAD_PROGRESSION;
    std::longjmp(guard->errors->jump, 1);
  }
}

struct Source {
  jpeg_source_mgr manager;
  ByteSource* input;
  bool endedEarly;    // the data ended before the end-of-image marker
  JDIMENSION endRow;  // the iMCU row being read then
  unsigned char buffer[kInputBlock];
};

extern "C" void JpegStartSource(j_decompress_ptr) {}

// At the end of the data a fake end-of-image marker lets libjpeg finish the picture: the part
// that is missing comes out gray, as it does for the whole-picture path.
extern "C" boolean JpegFillSource(j_decompress_ptr info) {
  auto* source = reinterpret_cast<Source*>(info->src);
  auto got = static_cast<std::size_t>(
      std::max<std::int64_t>(source->input->Read(source->buffer, sizeof source->buffer), 0));
  if (got == 0) {
    if (!source->endedEarly) source->endRow = info->input_iMCU_row;
    source->endedEarly = true;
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

// Raw strips hold one iMCU row of samples (8 or 16 pixel rows) as libjpeg decodes it, after a
// header saying which one it is. Where the chroma has half the rows, the pixel rows of a strip
// are shifted up by one: the last row of each iMCU row needs the first chroma row of the next,
// so it is developed with the next strip, which keeps a copy of the previous iMCU row's last
// luma and chroma rows in front of its own.
struct RawStripHeader {
  std::int64_t iMcuRow;
};

class JpegStripDecoder final : public StripDecoder, public RawStrips {
 public:
  explicit JpegStripDecoder(ByteSource& input) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = JpegJumpOnError;
    errors_.manager.output_message = JpegKeepQuiet;
    errors_.manager.emit_message = JpegNoteWarning;
    jpeg_create_decompress(&info_);
    info_.mem->max_memory_to_use = kMaxJpegMemory;
    scans_.manager.progress_monitor = JpegWatchScans;
    scans_.errors = &errors_;
    info_.progress = &scans_.manager;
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
    // Asked now: after the end of decoding libjpeg no longer answers.
    multiScan_ = jpeg_has_multiple_scans(&info_);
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
    raw_ = CanDevelopRaw();
    if (raw_) {
      info_.raw_data_out = TRUE;
      info_.out_color_space = JCS_YCbCr;
    }
    jpeg_start_decompress(&info_);
    if (raw_) {
      SetUpRaw();
    } else if (info_.out_color_space != JCS_EXT_BGRA) {
      row_.resize(static_cast<std::size_t>(info_.output_width) * info_.output_components);
    }
  }

  RawStrips* Raw() override { return raw_ ? this : nullptr; }

  std::size_t StripBytes() const override {
    return sizeof(RawStripHeader) + (lumaRows_ + 1) * lumaStride_ +
           2 * (kChromaRows + 1) * chromaStride_;
  }

  std::int64_t Read(std::uint8_t* strip) override {
    if (info_.output_scanline >= info_.output_height) return 0;
    if (setjmp(errors_.jump) != 0) Fail();
    const RawStripHeader header{nextIMcuRow_++};
    std::memcpy(strip, &header, sizeof header);
    std::uint8_t* const luma = LumaRow(strip, 0);
    std::uint8_t* const cb = ChromaRow(strip, 0, 0);
    std::uint8_t* const cr = ChromaRow(strip, 1, 0);
    std::array<JSAMPROW, 2 * DCTSIZE> lumaRows{};
    std::array<JSAMPROW, DCTSIZE> cbRows{};
    std::array<JSAMPROW, DCTSIZE> crRows{};
    for (std::size_t i = 0; i < lumaRows_; ++i) lumaRows[i] = luma + (i + 1) * lumaStride_;
    for (std::size_t i = 0; i < kChromaRows; ++i) {
      cbRows[i] = cb + (i + 1) * chromaStride_;
      crRows[i] = cr + (i + 1) * chromaStride_;
    }
    std::array<JSAMPARRAY, 3> planes = {lumaRows.data(), cbRows.data(), crRows.data()};
    if (jpeg_read_raw_data(&info_, planes.data(), static_cast<JDIMENSION>(lumaRows_)) == 0) {
      throw PictureLoadError();
    }
    if (sampling_.vertical == 2) {
      // In front: the previous iMCU row's last rows. Then this one's are kept for the next.
      std::memcpy(luma, previousLuma_.data(), lumaStride_);
      std::memcpy(cb, previousCb_.data(), chromaStride_);
      std::memcpy(cr, previousCr_.data(), chromaStride_);
      std::memcpy(previousLuma_.data(), lumaRows[lumaRows_ - 1], lumaStride_);
      std::memcpy(previousCb_.data(), cbRows[kChromaRows - 1], chromaStride_);
      std::memcpy(previousCr_.data(), crRows[kChromaRows - 1], chromaStride_);
    }
    return EndRow(header.iMcuRow) - FirstRow(header.iMcuRow);
  }

  void Develop(const std::uint8_t* strip, std::int64_t first, std::int64_t count,
               std::uint32_t* rows) const override {
    RawStripHeader header{};
    std::memcpy(&header, strip, sizeof header);
    const std::int64_t iMcuRow = header.iMcuRow;
    const auto ownLuma = static_cast<std::int64_t>(lumaRows_) * iMcuRow;
    const auto ownChroma = static_cast<std::int64_t>(kChromaRows) * iMcuRow;
    // Rows before this iMCU row's own are the copy in front, slot 0.
    const auto slot = [](std::int64_t row, std::int64_t own) {
      return static_cast<std::size_t>(row < own ? 0 : row - own + 1);
    };
    std::vector<std::int16_t> scratch(JpegDevelopScratch(sampling_));
    const std::int64_t lastChroma = chromaHeight_ - 1;
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int64_t y = FirstRow(iMcuRow) + first + i;
      JpegRowSamples samples;
      samples.luma = LumaRow(strip, slot(y, ownLuma));
      std::int64_t nearRow = y;
      std::int64_t farRow = y;
      if (sampling_.vertical == 2) {
        nearRow = y / 2;
        samples.farIsAbove = y % 2 == 0;
        farRow = samples.farIsAbove ? std::max<std::int64_t>(nearRow - 1, 0)
                                    : std::min(nearRow + 1, lastChroma);
      }
      samples.cbNear = ChromaRow(strip, 0, slot(nearRow, ownChroma));
      samples.cbFar = ChromaRow(strip, 0, slot(farRow, ownChroma));
      samples.crNear = ChromaRow(strip, 1, slot(nearRow, ownChroma));
      samples.crFar = ChromaRow(strip, 1, slot(farRow, ownChroma));
      DevelopJpegRow(sampling_, samples, scratch.data(), rows + i * sampling_.width);
    }
  }

  void ReadRows(std::uint32_t* rows, std::int64_t count) override {
    if (raw_) {
      ReadRowsFromRaw(rows, count);
      return;
    }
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

  std::string Damage() const override {
    const bool corrupt = errors_.manager.num_warnings > 0;
    if (!source_.endedEarly && !corrupt) return {};
    const bool oneScan = !multiScan_;
    // From the iMCU row on which the data ran out or went wrong, in the picture's own rows.
    const auto rowOf = [&](JDIMENSION iMcuRow) {
      const auto rows = static_cast<std::uint64_t>(iMcuRow) * info_.max_v_samp_factor * DCTSIZE;
      return std::min<std::uint64_t>(rows, info_.image_height);
    };
    const std::string height = std::to_string(info_.image_height);
    if (source_.endedEarly && (!corrupt || errors_.firstWarning == JWRN_HIT_MARKER)) {
      if (!oneScan) return "damaged, premature end of data: what is missing is gray or blurred";
      const std::uint64_t gray = info_.image_height - rowOf(source_.endRow);
      if (gray == 0) return "damaged, premature end of data: only the end marker is missing";
      return "damaged, premature end of data: the last " + std::to_string(gray) + " of " + height +
             " rows are gray";
    }
    if (!oneScan) return "damaged, corrupt data: parts of it are gray or wrong";
    return "damaged, corrupt data from row " + std::to_string(rowOf(errors_.firstWarningRow) + 1) +
           " of " + height + ": what follows may be gray or wrong";
  }

 private:
  static constexpr std::size_t kChromaRows = DCTSIZE;

  // Three-channel YCbCr at full size, with chroma at full, half or quarter resolution in the
  // ways cameras write it (4:4:4, 4:2:2, 4:2:0, 4:4:0): we develop it ourselves, to the same
  // bit as libjpeg. Other layouts stay with libjpeg's own conversion.
  bool CanDevelopRaw() const {
    if (info_.num_components != 3 || info_.jpeg_color_space != JCS_YCbCr) return false;
    if (info_.scale_num != info_.scale_denom) return false;
    const jpeg_component_info* components = info_.comp_info;
    for (int c = 1; c < 3; ++c) {
      if (components[c].h_samp_factor != 1 || components[c].v_samp_factor != 1) return false;
    }
    const int h = components[0].h_samp_factor;
    const int v = components[0].v_samp_factor;
    return (h == 1 || h == 2) && (v == 1 || v == 2);
  }

  void SetUpRaw() {
    const jpeg_component_info* components = info_.comp_info;
    sampling_.width = info_.output_width;
    sampling_.chromaWidth = components[1].downsampled_width;
    sampling_.horizontal = components[0].h_samp_factor;
    sampling_.vertical = components[0].v_samp_factor;
    lumaRows_ = static_cast<std::size_t>(sampling_.vertical) * DCTSIZE;
    lumaStride_ = static_cast<std::size_t>(components[0].width_in_blocks) * DCTSIZE;
    chromaStride_ = static_cast<std::size_t>(components[1].width_in_blocks) * DCTSIZE;
    chromaHeight_ = components[1].downsampled_height;
    if (sampling_.vertical == 2) {
      previousLuma_.assign(lumaStride_, 0);
      previousCb_.assign(chromaStride_, 0);
      previousCr_.assign(chromaStride_, 0);
    }
  }

  // The pixel rows that a strip develops into, from FirstRow to before EndRow.
  std::int64_t FirstRow(std::int64_t iMcuRow) const {
    const std::int64_t own = static_cast<std::int64_t>(lumaRows_) * iMcuRow;
    return sampling_.vertical == 2 && iMcuRow > 0 ? own - 1 : own;
  }
  std::int64_t EndRow(std::int64_t iMcuRow) const {
    const std::int64_t next = static_cast<std::int64_t>(lumaRows_) * (iMcuRow + 1);
    const auto height = static_cast<std::int64_t>(info_.output_height);
    if (next >= height) return height;
    return sampling_.vertical == 2 ? next - 1 : next;
  }

  template <typename Byte>
  Byte* LumaRow(Byte* strip, std::size_t slot) const {
    return strip + sizeof(RawStripHeader) + slot * lumaStride_;
  }
  template <typename Byte>
  Byte* ChromaRow(Byte* strip, int plane, std::size_t slot) const {
    return strip + sizeof(RawStripHeader) + (lumaRows_ + 1) * lumaStride_ +
           (static_cast<std::size_t>(plane) * (kChromaRows + 1) + slot) * chromaStride_;
  }

  // Rows one after the other through a strip of our own.
  void ReadRowsFromRaw(std::uint32_t* rows, std::int64_t count) {
    if (own_.empty()) own_.resize(StripBytes());
    while (count > 0) {
      if (ownNext_ == ownRows_) {
        ownRows_ = Read(own_.data());
        ownNext_ = 0;
        if (ownRows_ == 0) throw PictureLoadError();
      }
      const std::int64_t n = std::min(count, ownRows_ - ownNext_);
      Develop(own_.data(), ownNext_, n, rows);
      ownNext_ += n;
      rows += n * sampling_.width;
      count -= n;
    }
  }

  bool raw_ = false;
  bool multiScan_ = false;
  JpegSampling sampling_;
  std::size_t lumaRows_ = 0;
  std::size_t lumaStride_ = 0;
  std::size_t chromaStride_ = 0;
  std::int64_t chromaHeight_ = 0;
  std::int64_t nextIMcuRow_ = 0;
  std::vector<std::uint8_t> previousLuma_;
  std::vector<std::uint8_t> previousCb_;
  std::vector<std::uint8_t> previousCr_;
  std::vector<std::uint8_t> own_;
  std::int64_t ownRows_ = 0;
  std::int64_t ownNext_ = 0;

  jpeg_decompress_struct info_{};
  ErrorHandler errors_{};
  ScanGuard scans_{};
  Source source_{};
  std::vector<JSAMPLE> row_;
  std::vector<JSAMPROW> targets_;
};

}  // namespace

std::unique_ptr<StripDecoder> OpenJpegStrips(ByteSource& source) {
  return std::make_unique<JpegStripDecoder>(source);
}

RgbPicture ReadJpeg(ByteSource& source) {
  const auto decoder = std::make_unique<JpegStripDecoder>(source);
  return DecodeWhole(*decoder);
}

bool IsJpegStart(std::span<const std::uint8_t> start) {
  return StartsWith(start, {0xFF, 0xD8, 0xFF});
}

}  // namespace tonquil
