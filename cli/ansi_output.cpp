#include "cli/ansi_output.h"

#include <array>
#include <cstring>
#include <vector>

namespace tonquil {
namespace {

constexpr char kReset[] = "\x1b[0m";
// The longest a code can take: "\x1b[38;2;255;255;255m" and the code's two bytes.
constexpr std::size_t kMostPerCode = 19 + 2;
constexpr std::size_t kBufferSize = 64 * 1024;

struct Decimal {
  char digits[3];
  unsigned char length;
};

constexpr std::array<Decimal, 256> MakeDecimals() {
  std::array<Decimal, 256> decimals{};
  for (int n = 0; n < 256; ++n) {
    Decimal& d = decimals[static_cast<std::size_t>(n)];
    if (n >= 100) {
      d = {{static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
            static_cast<char>('0' + n % 10)},
           3};
    } else if (n >= 10) {
      d = {{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), 0}, 2};
    } else {
      d = {{static_cast<char>('0' + n), 0, 0}, 1};
    }
  }
  return decimals;
}

constexpr std::array<Decimal, 256> kDecimals = MakeDecimals();

char* PutDecimal(char* at, unsigned value) {
  const Decimal& d = kDecimals[value];
  std::memcpy(at, d.digits, 3);  // the buffer always has room for three
  return at + d.length;
}

// The levels of the palette's 6 x 6 x 6 colour cube (entries 16 to 231).
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// For each channel value: its nearest level of the cube and the square of the distance to it.
struct CubeStep {
  unsigned char step;
  unsigned short distance;
};

constexpr std::array<CubeStep, 256> MakeCubeSteps() {
  std::array<CubeStep, 256> steps{};
  for (int value = 0; value < 256; ++value) {
    const int step = value < 48    ? 0
                     : value < 115 ? 1
                     : value < 155 ? 2
                     : value < 195 ? 3
                     : value < 235 ? 4
                                   : 5;
    const int off = value - kCubeLevels[step];
    steps[static_cast<std::size_t>(value)] = {static_cast<unsigned char>(step),
                                              static_cast<unsigned short>(off * off)};
  }
  return steps;
}

constexpr std::array<CubeStep, 256> kCubeSteps = MakeCubeSteps();

// The nearest entry of the cube or of the gray ramp (232 to 255: 8, 18, ... 238); entries 0 to
// 15 are left out, as each terminal chooses its own.
unsigned PaletteEntry(std::uint32_t pixel) {
  const int red = static_cast<int>(pixel >> 16 & 0xFF);
  const int green = static_cast<int>(pixel >> 8 & 0xFF);
  const int blue = static_cast<int>(pixel & 0xFF);
  const CubeStep& r = kCubeSteps[static_cast<std::size_t>(red)];
  const CubeStep& g = kCubeSteps[static_cast<std::size_t>(green)];
  const CubeStep& b = kCubeSteps[static_cast<std::size_t>(blue)];
  const int cubeDistance = r.distance + g.distance + b.distance;
  // The gray nearest to the mean of the three is the nearest gray of the ramp.
  const int sum = red + green + blue;
  int step = (sum - 24 + 15) / 30;
  step = step < 0 ? 0 : step > 23 ? 23 : step;
  const int gray = 8 + 10 * step;
  const int grayDistance =
      red * red + green * green + blue * blue - 2 * gray * sum + 3 * gray * gray;
  if (grayDistance < cubeDistance) return static_cast<unsigned>(232 + step);
  return static_cast<unsigned>(16 + 36 * r.step + 6 * g.step + b.step);
}

class AnsiOutput final : public ArtOutput {
 public:
  AnsiOutput(TextWriter& output, AnsiColours colours)
      : output_(output), colours_(colours), buffer_(kBufferSize) {}

  void Start(PictureSize) override {}

  void Row(const char* codes, const std::uint32_t* pixels, std::int64_t width) override {
    char* const begin = buffer_.data();
    // Room for one more code with its escape and for the reset after it.
    char* const room = begin + buffer_.size() - kMostPerCode - (sizeof kReset - 1);
    char* at = begin;
    std::uint32_t lastPixel = 0;
    std::uint32_t lastEntry = 0;
    for (std::int64_t x = 0; x < width; ++x) {
      if (at > room) {
        output_.Write(begin, static_cast<std::size_t>(at - begin));
        at = begin;
      }
      const std::uint32_t pixel = pixels[x] & 0xFFFFFF;
      if (x == 0 || pixel != lastPixel) {
        lastPixel = pixel;
        if (colours_ == AnsiColours::kTrueColour) {
          std::memcpy(at, "\x1b[38;2;", 7);
          at = PutDecimal(at + 7, pixel >> 16);
          *at++ = ';';
          at = PutDecimal(at, pixel >> 8 & 0xFF);
          *at++ = ';';
          at = PutDecimal(at, pixel & 0xFF);
          *at++ = 'm';
        } else if (const std::uint32_t entry = PaletteEntry(pixel); x == 0 || entry != lastEntry) {
          // Colours that differ may still share an entry, which the terminal has already.
          lastEntry = entry;
          std::memcpy(at, "\x1b[38;5;", 7);
          at = PutDecimal(at + 7, entry);
          *at++ = 'm';
        }
      }
      at[0] = codes[2 * x];
      at[1] = codes[2 * x + 1];
      at += 2;
    }
    std::memcpy(at, kReset, sizeof kReset - 1);
    at += sizeof kReset - 1;
    output_.Write(begin, static_cast<std::size_t>(at - begin));
    output_.WriteLineEnd();
  }

  void Finish() override {}

 private:
  TextWriter& output_;
  AnsiColours colours_;
  std::vector<char> buffer_;
};

}  // namespace

AnsiColours AnsiColoursFor(const char* colorterm) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return AnsiColours::kTrueColour;
  }
  return AnsiColours::kPalette256;
}

std::unique_ptr<ArtOutput> MakeAnsiOutput(TextWriter& output, AnsiColours colours) {
  return std::make_unique<AnsiOutput>(output, colours);
}

}  // namespace tonquil
