#include "cli/png_output.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "picture/picture_limits.h"

namespace tonquil {
namespace {

// Fast to compress: text art drawn in cells repeats a great deal, so a low level and one filter
// still shrink it well, at a fraction of the time the defaults take.
constexpr int kCompressionLevel = 3;

struct WriteState {
  TextWriter* output = nullptr;
  // What the writing threw, carried over libpng's frames to be thrown again.
  std::exception_ptr thrown;
  std::string message;
  bool outOfMemory = false;
};

extern "C" void PngOutputError(png_structp png, png_const_charp message) {
  auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
  if (message != nullptr) {
    state->message = message;
    state->outOfMemory = std::strcmp(message, "Out of memory") == 0;
  }
  png_longjmp(png, 1);
}

extern "C" void PngOutputQuiet(png_structp, png_const_charp) {}

// No exception may cross libpng's C frames: it is kept and libpng is left by its own error path.
bool WriteSafely(WriteState& state, png_bytep data, png_size_t length) noexcept {
  try {
    state.output->Write(reinterpret_cast<const char*>(data), length);
    return true;
  } catch (...) {
    state.thrown = std::current_exception();
    return false;
  }
}

extern "C" void PngOutputWrite(png_structp png, png_bytep data, png_size_t length) {
  if (!WriteSafely(*static_cast<WriteState*>(png_get_io_ptr(png)), data, length)) {
    png_error(png, "write failed");
  }
}

// The text writer hands its block over at Finish, as it does for text.
extern "C" void PngOutputFlush(png_structp) {}

// The white-to-colour blend of one channel by coverage, rounded.
std::uint8_t Blend(std::uint32_t channel, std::uint32_t coverage) {
  return static_cast<std::uint8_t>(255 - ((255 - channel) * coverage + 127) / 255);
}

class PngOutput final : public ArtOutput {
 public:
  PngOutput(TextWriter& output, FontInk& font, bool colour)
      : font_(font),
        colour_(colour),
        cellWidth_(2 * font.advance()),
        cellHeight_(font.lineHeight()),
        channels_(colour ? 3 : 1) {
    state_.output = &output;
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state_, PngOutputError, PngOutputQuiet);
    if (png_ == nullptr) throw std::bad_alloc();
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
      png_destroy_write_struct(&png_, nullptr);
      throw std::bad_alloc();
    }
  }

  ~PngOutput() override { png_destroy_write_struct(&png_, &info_); }

  void Start(PictureSize codes) override {
    const PictureSize size = PngSizeFor(codes, font_);
    if (!FitsPictureLimit(size.width, size.height)) {
      throw std::length_error("the PNG would be too large");
    }
    linesLeft_ = codes.height;
    rowBytes_ = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(channels_);
    line_.resize(rowBytes_ * static_cast<std::size_t>(cellHeight_));
    rows_.resize(static_cast<std::size_t>(cellHeight_));
    for (int y = 0; y < cellHeight_; ++y) {
      rows_[static_cast<std::size_t>(y)] = line_.data() + static_cast<std::size_t>(y) * rowBytes_;
    }
    if (setjmp(png_jmpbuf(png_)) != 0) Fail();
    // Up to the limit of pictures, which is far past libpng's own default for a side.
    png_set_user_limits(png_, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_write_fn(png_, &state_, PngOutputWrite, PngOutputFlush);
    png_set_compression_level(png_, kCompressionLevel);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(size.width),
                 static_cast<png_uint_32>(size.height), 8,
                 colour_ ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png_, info_);
  }

  void Row(const char* codes, const std::uint32_t* pixels, std::int64_t width) override {
    for (std::int64_t i = 0; i < width; ++i) {
      const std::vector<std::uint8_t>& cell = CellOf(codes[2 * i], codes[2 * i + 1]);
      const std::uint32_t pixel = pixels[i];
      const std::size_t left =
          static_cast<std::size_t>(i) * static_cast<std::size_t>(cellWidth_ * channels_);
      for (int y = 0; y < cellHeight_; ++y) {
        const std::uint8_t* coverage = cell.data() + static_cast<std::size_t>(y * cellWidth_);
        png_bytep out = rows_[static_cast<std::size_t>(y)] + left;
        if (!colour_) {
          for (int x = 0; x < cellWidth_; ++x) out[x] = static_cast<png_byte>(255 - coverage[x]);
          continue;
        }
        for (int x = 0; x < cellWidth_; ++x) {
          out[3 * x] = Blend((pixel >> 16) & 0xFF, coverage[x]);
          out[3 * x + 1] = Blend((pixel >> 8) & 0xFF, coverage[x]);
          out[3 * x + 2] = Blend(pixel & 0xFF, coverage[x]);
        }
      }
    }
    WriteLine();
  }

  void Finish() override {
    // A decoder that gave fewer rows than its header said leaves the rest of the grid blank, so
    // the PNG still holds every row it announced.
    std::fill(line_.begin(), line_.end(), png_byte{255});
    while (linesLeft_ > 0) WriteLine();
    if (setjmp(png_jmpbuf(png_)) != 0) Fail();
    png_write_end(png_, info_);
  }

 private:
  [[noreturn]] void Fail() {
    if (state_.thrown) std::rethrow_exception(state_.thrown);
    if (state_.outOfMemory) throw std::bad_alloc();
    throw std::runtime_error("cannot write the PNG: " + state_.message);
  }

  void WriteLine() {
    if (setjmp(png_jmpbuf(png_)) != 0) Fail();
    png_write_rows(png_, rows_.data(), static_cast<png_uint_32>(cellHeight_));
    --linesLeft_;
  }

  // Each code is drawn once; a table has at most 256.
  const std::vector<std::uint8_t>& CellOf(char first, char second) {
    const auto key = static_cast<std::uint16_t>(static_cast<unsigned char>(first) << 8 |
                                                static_cast<unsigned char>(second));
    auto [at, added] = cells_.try_emplace(key);
    if (added) {
      at->second.resize(static_cast<std::size_t>(cellWidth_) *
                        static_cast<std::size_t>(cellHeight_));
      font_.Draw({first, second}, at->second.data());
    }
    return at->second;
  }

  FontInk& font_;
  const bool colour_;
  const int cellWidth_;
  const int cellHeight_;
  const int channels_;
  WriteState state_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::size_t rowBytes_ = 0;
  std::int64_t linesLeft_ = 0;
  // One line of cells, the rows libpng takes next.
  std::vector<png_byte> line_;
  std::vector<png_bytep> rows_;
  std::unordered_map<std::uint16_t, std::vector<std::uint8_t>> cells_;
};

}  // namespace

PictureSize PngSizeFor(PictureSize codes, const FontInk& font) {
  return {codes.width * 2 * font.advance(), codes.height * font.lineHeight()};
}

std::unique_ptr<ArtOutput> MakePngOutput(TextWriter& output, FontInk& font, bool colour) {
  return std::make_unique<PngOutput>(output, font, colour);
}

}  // namespace tonquil
