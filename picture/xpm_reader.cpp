#include "picture/xpm_reader.h"

#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "picture/picture_limits.h"
#include "picture/x11_colours.h"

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

// The strings of a C (XPM3, XPM1) or Lisp array from `text` on: every string literal up to the
// array's end, comments skipped (C's, or Lisp's ';' to the end of the line).
std::optional<std::vector<std::string_view>> QuotedStrings(std::string_view text, bool lisp) {
  std::vector<std::string_view> strings;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!lisp && text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 2;
    } else if ((!lisp && text.compare(i, 2, "//") == 0) || (lisp && text[i] == ';')) {
      i = text.find('\n', i);
    } else if (text[i] == '"') {
      const std::size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      strings.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (text[i] == (lisp ? ')' : '}')) {
      return strings;
    } else {
      ++i;
    }
  }
  return strings;
}

// XPM2's lines after the "! XPM2" line; lines that start with '!' are comments.
std::vector<std::string_view> Xpm2Strings(std::string_view text) {
  std::vector<std::string_view> lines;
  text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
  while (!text.empty()) {
    const std::size_t end = std::min(text.size(), text.find('\n'));
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.starts_with('!')) lines.push_back(line);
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

struct XpmHeader {
  int width = 0;
  int height = 0;
  int colours = 0;
  int charsPerPixel = 0;
};

// Counts that the file's size can hold: every colour and pixel takes its characters there, so a
// header that claims more fails before anything is allocated for it.
bool HeaderFits(const XpmHeader& header, std::size_t fileSize) {
  if (header.colours <= 0 || header.charsPerPixel <= 0 ||
      header.charsPerPixel > kMaxCharsPerPixel || !FitsPictureLimit(header.width, header.height)) {
    return false;
  }
  const auto size = static_cast<std::int64_t>(fileSize);
  const std::int64_t cpp = header.charsPerPixel;
  return header.colours <= size / cpp && header.width <= size / cpp &&
         header.height <= size / (cpp * header.width);
}

using ColourEntry = std::pair<std::string_view, std::uint32_t>;

// The picture of `rows` (at least header.height of them) in the colours given.
RgbPicture Assemble(const XpmHeader& header, const std::vector<ColourEntry>& colours,
                    std::span<const std::string_view> rows) {
  const auto cpp = static_cast<std::size_t>(header.charsPerPixel);
  const auto height = static_cast<std::size_t>(header.height);
  if (colours.size() != static_cast<std::size_t>(header.colours) || rows.size() < height) return {};
  const std::size_t rowChars = static_cast<std::size_t>(header.width) * cpp;
  for (std::size_t y = 0; y < height; ++y) {
    if (rows[y].size() < rowChars) return {};
  }
  ColourMap map(header.charsPerPixel);
  bool transparent = false;
  for (const auto& [chars, colour] : colours) {
    if (chars.size() != cpp) return {};
    transparent = transparent || colour == kTransparent;
    map.Add(chars, colour);
  }
  RgbPicture picture = AllocatePicture(header.width, header.height);
  picture.hasAlpha = transparent;
  for (int y = 0; y < header.height; ++y) {
    const std::string_view row = rows[static_cast<std::size_t>(y)];
    std::uint32_t* out = picture.Row(y);
    for (int x = 0; x < header.width; ++x) {
      const auto colour = map.Find(row.substr(static_cast<std::size_t>(x) * cpp, cpp));
      if (!colour) return {};
      out[x] = *colour;
    }
  }
  return picture;
}

// XPM3, XPM2 and Lisp: a string of values, one per colour (its characters, then keys and
// values), one per row.
RgbPicture ReadStrings(const std::vector<std::string_view>& strings, std::size_t fileSize) {
  if (strings.empty()) return {};
  const std::vector<std::string_view> values = Words(strings[0]);
  if (values.size() < 4) return {};
  const auto width = Number(values[0]);
  const auto height = Number(values[1]);
  const auto colourCount = Number(values[2]);
  const auto charsPerPixel = Number(values[3]);
  if (!width || !height || !colourCount || !charsPerPixel) return {};
  const XpmHeader header{*width, *height, *colourCount, *charsPerPixel};
  if (!HeaderFits(header, fileSize)) return {};
  const auto count = static_cast<std::size_t>(header.colours);
  const auto cpp = static_cast<std::size_t>(header.charsPerPixel);
  if (strings.size() - 1 < count) return {};
  std::vector<ColourEntry> colours;
  colours.reserve(count);
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string_view line = strings[i];
    if (line.size() < cpp) return {};
    const auto colour = LineColour(line.substr(cpp));
    if (!colour) return {};
    colours.emplace_back(line.substr(0, cpp), *colour);
  }
  return Assemble(header, colours, std::span(strings).subspan(1 + count));
}

// XPM version 1: the counts as #defines, then a C array of character and colour pairs and one of
// rows.
RgbPicture ReadVersion1(std::string_view text) {
  XpmHeader header;
  bool versionOne = false;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = std::min(rest.size(), rest.find('\n'));
    const std::vector<std::string_view> words = Words(rest.substr(0, end));
    rest.remove_prefix(std::min(rest.size(), end + 1));
    if (words.size() != 3 || words[0] != "#define") continue;
    const auto value = Number(words[2]);
    if (!value) return {};
    const std::string_view name = words[1];
    if (name.ends_with("_format")) versionOne = *value == 1;
    if (name.ends_with("_width")) header.width = *value;
    if (name.ends_with("_height")) header.height = *value;
    if (name.ends_with("_ncolors")) header.colours = *value;
    if (name.ends_with("_chars_per_pixel")) header.charsPerPixel = *value;
  }
  if (!versionOne || !HeaderFits(header, text.size())) return {};
  const std::size_t colourArray = text.find("_colors[]");
  const std::size_t pixelArray = text.find("_pixels[]");
  if (colourArray == std::string_view::npos || pixelArray == std::string_view::npos) return {};
  const auto pairs = QuotedStrings(text.substr(colourArray), false);
  const auto rows = QuotedStrings(text.substr(pixelArray), false);
  if (!pairs || !rows || pairs->size() % 2 != 0) return {};
  std::vector<ColourEntry> colours;
  for (std::size_t i = 0; i < pairs->size(); i += 2) {
    const auto colour = ColourValue((*pairs)[i + 1]);
    if (!colour) return {};
    colours.emplace_back((*pairs)[i], *colour);
  }
  return Assemble(header, colours, *rows);
}

}  // namespace

RgbPicture ReadXpm(std::span<const std::uint8_t> file) {
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  const std::string_view start = SkipSpace(text);
  std::optional<std::vector<std::string_view>> strings;
  if (text.starts_with("! XPM2")) {
    strings = Xpm2Strings(text);
  } else if (start.starts_with("/* XPM */")) {
    strings = QuotedStrings(start, false);
  } else if (start.starts_with("; XPM2 Lisp")) {
    strings = QuotedStrings(start, true);
  } else if (start.starts_with("#define")) {
    return ReadVersion1(text);
  }
  if (!strings) return {};
  return ReadStrings(*strings, file.size());
}

}  // namespace tonquil
