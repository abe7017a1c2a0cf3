#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/pixel_view.h"
#include "convert/gray_table.h"
#include "convert/text_writer.h"
#include "convert/tone.h"

namespace tonquil {

// The conversion with tone settings: each pixel's gray, (r + g + b) / 3 as in the plain pass,
// goes through the tone curve before it picks its code. Rows arrive in order, top to bottom, in
// as many calls as the caller likes; dithering carries one row of error from call to call, so
// memory stays one row whatever the picture's height. Pixels are not repainted.
class TonedPass {
 public:
  TonedPass(const GrayLevels& levels, const ToneSettings& settings, GrayRange range,
            std::int64_t width);

  void Convert(PixelView rows, TextWriter& output);

 private:
  static constexpr int kSums = 3 * 255 + 1;
  // Rows diffused side by side, so that their chains of steps overlap.
  static constexpr int kDiffusedRows = 2;

  void ConvertRow(const std::uint32_t* row, char* out);
  // Diffuses `Rows` rows from `first` on, `stride` pixels apart, into lines_.
  template <int Rows>
  void Diffuse(const std::uint32_t* first, std::int64_t stride);

  Dither dither_;
  int maxLevel_;
  std::array<std::uint16_t, kSums> valueBySum_{};  // the tone value of r + g + b
  std::array<std::uint16_t, kSums> codeBySum_{};   // without dithering: the code, as two bytes
  std::array<std::uint16_t, 256> levelCode_{};
  // Error diffusion, by a value plus what it received, before clamping: the code of the nearest
  // level, and the shares of the error for the next pixel and the three below. All of a step is
  // looked up, as working out the shares cost more.
  struct Shares {
    std::int16_t right;       // 7/16
    std::int16_t belowLeft;   // 3/16
    std::int16_t below;       // 5/16
    std::int16_t belowRight;  // the rest
  };
  std::vector<std::uint16_t> diffusedCode_;
  std::vector<Shares> shares_;
  std::int64_t width_;
  std::int64_t y_ = 0;
  // The error owed to the next row, index i for its pixel i - 1; between rows done together, what
  // each owes the next (width + 1 each).
  std::vector<std::int32_t> carry_;
  std::vector<std::int32_t> between_;
  // The rows done together, one after the other: their lines of text, 2 * width bytes each, and
  // the r + g + b of their pixels, as many bytes.
  std::vector<char> lines_;
  std::vector<std::uint16_t> sums_;
};

}  // namespace tonquil
