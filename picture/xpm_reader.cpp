#include "xpm_reader.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "picture_limits.h"
#include "x11_colours.h"

namespace tonquil {
namespace {

constexpr std::uint32_t kTransparent = 0x00FFFFFFu;
constexpr int kMaxCharsPerPixel = 8;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
  }
  return true;
}

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (text = SkipSpace(text); !text.empty(); text = SkipSpace(text)) {
    std::size_t end = 0;
    while (end < text.size() && !IsSpace(text[end])) ++end;
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return words;
}

// The strings of an XPM3 file: every C string literal of the array, comments skipped.
std::optional<std::vector<std::string_view>> Xpm3Strings(std::string_view text) {
  std::vector<std::string_view> strings;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 2;
    } else if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
    } else if (text[i] == '"') {
      const std::size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      strings.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (text[i] == '}') {
      return strings;
    } else {
      ++i;
    }
  }
  return strings;
}

std::vector<std::string_view> Xpm2Strings(std::string_view text) {
  std::vector<std::string_view> lines;
  text.remove_prefix(std::min(text.size(), text.find('\n') + 1));  // the "! XPM2" line
  while (!text.empty()) {
    const std::size_t end = std::min(text.size(), text.find('\n'));
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(std::min(text.size(), end + 1));
  }
  return lines;
}

std::optional<int> Number(std::string_view word) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value < 0) return std::nullopt;
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// #RGB to #RRRRGGGGBBBB, each channel of n digits widened to 8 bits, rounded to nearest.
std::optional<std::uint32_t> HexColour(std::string_view digits) {
  if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12) return std::nullopt;
  const std::size_t perChannel = digits.size() / 3;
  const std::uint32_t max = (1u << (4 * perChannel)) - 1;
  std::uint32_t rgb = 0;
  for (std::size_t channel = 0; channel < 3; ++channel) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < perChannel; ++i) {
      const int digit = HexDigit(digits[channel * perChannel + i]);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    rgb = rgb << 8 | (value * 255 + max / 2) / max;
  }
  return 0xFF000000u | rgb;
}

std::optional<std::uint32_t> ColourValue(std::string_view value) {
  if (EqualsIgnoringAsciiCase(value, "none")) return kTransparent;
  if (value.starts_with('#')) return HexColour(value.substr(1));
  const auto named = X11Colour(value);
  if (!named) return std::nullopt;
  return 0xFF000000u | *named;
}

bool IsKey(std::string_view word) {
  return word == "c" || word == "m" || word == "g4" || word == "g" || word == "s";
}

// The colour of one colour line after its pixel characters: the value of the best visual key
// ('c' for colour displays, then the gray and mono ones); values may hold spaces.
std::optional<std::uint32_t> LineColour(std::string_view rest) {
  const std::vector<std::string_view> words = Words(rest);
  std::string_view best;
  int bestRank = 0;
  for (std::size_t i = 0; i < words.size();) {
    const std::string_view key = words[i++];
    if (!IsKey(key)) return std::nullopt;
    const std::size_t first = i;
    while (i < words.size() && !IsKey(words[i])) ++i;
    if (i == first) return std::nullopt;
    const std::string_view value(
        words[first].data(),
        static_cast<std::size_t>(words[i - 1].data() + words[i - 1].size() - words[first].data()));
    const int rank = key == "c" ? 4 : key == "g" ? 3 : key == "g4" ? 2 : key == "m" ? 1 : 0;
    if (rank > bestRank) {
      best = value;
      bestRank = rank;
    }
  }
  if (bestRank == 0) return std::nullopt;
  return ColourValue(best);
}

// Pixel characters to colours: direct tables for one and two characters, a map beyond.
class ColourMap {
 public:
  explicit ColourMap(int charsPerPixel) : charsPerPixel_(charsPerPixel) {
    if (charsPerPixel <= 2) direct_.assign(std::size_t{1} << (8 * charsPerPixel), kUnset);
  }
  void Add(std::string_view chars, std::uint32_t colour) {
    if (direct_.empty()) {
      map_[chars] = colour;
    } else {
      direct_[Index(chars)] = colour;
    }
  }
  std::optional<std::uint32_t> Find(std::string_view chars) const {
    if (direct_.empty()) {
      const auto found = map_.find(chars);
      if (found == map_.end()) return std::nullopt;
      return found->second;
    }
    const std::uint64_t colour = direct_[Index(chars)];
    if (colour == kUnset) return std::nullopt;
    return static_cast<std::uint32_t>(colour);
  }

 private:
  static constexpr std::uint64_t kUnset = ~std::uint64_t{0};
  std::size_t Index(std::string_view chars) const {
    std::size_t index = static_cast<unsigned char>(chars[0]);
    if (charsPerPixel_ == 2) index = index << 8 | static_cast<unsigned char>(chars[1]);
    return index;
  }

  int charsPerPixel_;
  std::vector<std::uint64_t> direct_;
  std::unordered_map<std::string_view, std::uint32_t> map_;
};

}  // namespace

RgbPicture ReadXpm(std::span<const std::uint8_t> file) {
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  std::optional<std::vector<std::string_view>> strings;
  if (text.starts_with("! XPM2")) {
    strings = Xpm2Strings(text);
  } else if (SkipSpace(text).starts_with("/* XPM */")) {
    strings = Xpm3Strings(text);
  }
  if (!strings || strings->empty()) return {};

  const std::vector<std::string_view> values = Words((*strings)[0]);
  if (values.size() < 4) return {};
  const auto width = Number(values[0]);
  const auto height = Number(values[1]);
  const auto colours = Number(values[2]);
  const auto charsPerPixel = Number(values[3]);
  if (!width || !height || !colours || !charsPerPixel || *colours == 0 || *charsPerPixel == 0 ||
      *charsPerPixel > kMaxCharsPerPixel || !FitsPictureLimit(*width, *height)) {
    return {};
  }
  const std::size_t cpp = static_cast<std::size_t>(*charsPerPixel);
  const auto colourCount = static_cast<std::size_t>(*colours);
  const auto rows = static_cast<std::size_t>(*height);
  if (strings->size() - 1 < colourCount || strings->size() - 1 - colourCount < rows) return {};

  ColourMap map(*charsPerPixel);
  bool transparent = false;
  for (std::size_t i = 1; i <= colourCount; ++i) {
    const std::string_view line = (*strings)[i];
    if (line.size() < cpp) return {};
    const auto colour = LineColour(line.substr(cpp));
    if (!colour) return {};
    transparent = transparent || *colour == kTransparent;
    map.Add(line.substr(0, cpp), *colour);
  }

  const std::size_t rowChars = static_cast<std::size_t>(*width) * cpp;
  for (std::size_t y = 0; y < rows; ++y) {
    if ((*strings)[1 + colourCount + y].size() < rowChars) return {};
  }
  RgbPicture picture = AllocatePicture(*width, *height);
  picture.hasAlpha = transparent;
  for (int y = 0; y < *height; ++y) {
    const std::string_view row = (*strings)[1 + colourCount + static_cast<std::size_t>(y)];
    std::uint32_t* out = picture.Row(y);
    for (int x = 0; x < *width; ++x) {
      const auto colour = map.Find(row.substr(static_cast<std::size_t>(x) * cpp, cpp));
      if (!colour) return {};
      out[x] = *colour;
    }
  }
  return picture;
}

}  // namespace tonquil
