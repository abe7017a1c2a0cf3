#include "picture/xpm_reader.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "picture/ascii_case.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"
#include "picture/x11_colours.h"

namespace tonquil {
namespace {

constexpr std::uint32_t kTransparent = 0x00FFFFFFu;
constexpr int kMaxCharsPerPixel = 8;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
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

// The strings of a C (XPM3, XPM1) or Lisp array, or XPM2's lines, handed out one at a time:
// nothing is kept, so a file of countless strings costs no memory beyond its picture.
class XpmStrings {
 public:
  enum class Form { kC, kLisp, kLines };
  XpmStrings(std::string_view text, Form form) : text_(text), form_(form) {
    // XPM2's strings are the lines after the "! XPM2" line.
    if (form_ == Form::kLines) text_.remove_prefix(std::min(text_.size(), text_.find('\n') + 1));
  }

  // The next string; nullopt at the end of the array, or where it breaks off (then broken()).
  std::optional<std::string_view> Next() {
    return form_ == Form::kLines ? NextLine() : NextQuoted();
  }
  // True when the array breaks off inside a string or a comment.
  bool broken() const { return broken_; }

  // True when the array holds no string after those handed out and is not broken.
  bool EndsCleanly() {
    while (Next()) {
    }
    return !broken_;
  }

 private:
  // Comments are skipped: C's, or Lisp's ';' to the end of the line.
  std::optional<std::string_view> NextQuoted() {
    const bool lisp = form_ == Form::kLisp;
    while (at_ < text_.size()) {
      if (!lisp && text_.compare(at_, 2, "/*") == 0) {
        const std::size_t end = text_.find("*/", at_ + 2);
        if (end == std::string_view::npos) return BreaksOff();
        at_ = end + 2;
      } else if ((!lisp && text_.compare(at_, 2, "//") == 0) || (lisp && text_[at_] == ';')) {
        at_ = text_.find('\n', at_);
      } else if (text_[at_] == '"') {
        const std::size_t end = text_.find('"', at_ + 1);
        if (end == std::string_view::npos) return BreaksOff();
        const std::string_view string = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        return string;
      } else if (text_[at_] == (lisp ? ')' : '}')) {
        at_ = text_.size();
      } else {
        ++at_;
      }
    }
    return std::nullopt;
  }

  // Lines that start with '!' are comments.
  std::optional<std::string_view> NextLine() {
    while (at_ < text_.size()) {
      const std::size_t end = std::min(text_.size(), text_.find('\n', at_));
      std::string_view line = text_.substr(at_, end - at_);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      at_ = std::min(text_.size(), end + 1);
      if (!line.starts_with('!')) return line;
    }
    return std::nullopt;
  }

  std::optional<std::string_view> BreaksOff() {
    broken_ = true;
    at_ = text_.size();
    return std::nullopt;
  }

  std::string_view text_;
  Form form_;
  std::size_t at_ = 0;
  bool broken_ = false;
};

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

// The picture's colours as the map holds them, and whether one of them is None.
struct Colours {
  explicit Colours(int charsPerPixel) : map(charsPerPixel) {}
  ColourMap map;
  bool transparent = false;
};

// The picture from its rows, the next header.height strings of `rows`, which must hold them all
// and end cleanly after them. Every row is checked before the picture is allocated.
RgbPicture ReadRows(const XpmHeader& header, const Colours& colours, const XpmStrings& rows) {
  const auto cpp = static_cast<std::size_t>(header.charsPerPixel);
  const std::size_t rowChars = static_cast<std::size_t>(header.width) * cpp;
  XpmStrings checking = rows;
  for (int y = 0; y < header.height; ++y) {
    const std::optional<std::string_view> row = checking.Next();
    if (!row || row->size() < rowChars) throw PictureLoadError();
  }
  if (!checking.EndsCleanly()) throw PictureLoadError();
  XpmStrings reading = rows;
  RgbPicture picture = AllocatePicture(header.width, header.height);
  picture.hasAlpha = colours.transparent;
  for (int y = 0; y < header.height; ++y) {
    const std::string_view row = *reading.Next();
    std::uint32_t* out = picture.Row(y);
    for (int x = 0; x < header.width; ++x) {
      const auto colour = colours.map.Find(row.substr(static_cast<std::size_t>(x) * cpp, cpp));
      if (!colour) throw PictureLoadError();
      out[x] = *colour;
    }
  }
  return picture;
}

// XPM3, XPM2 and Lisp: a string of values, one per colour (its characters, then keys and
// values), one per row.
RgbPicture ReadStrings(XpmStrings strings, std::size_t fileSize) {
  const std::optional<std::string_view> first = strings.Next();
  if (!first) throw PictureLoadError();
  const std::vector<std::string_view> values = Words(*first);
  if (values.size() < 4) throw PictureLoadError();
  const auto width = Number(values[0]);
  const auto height = Number(values[1]);
  const auto colourCount = Number(values[2]);
  const auto charsPerPixel = Number(values[3]);
  if (!width || !height || !colourCount || !charsPerPixel) throw PictureLoadError();
  const XpmHeader header{*width, *height, *colourCount, *charsPerPixel};
  if (!HeaderFits(header, fileSize)) throw PictureLoadError();
  const auto cpp = static_cast<std::size_t>(header.charsPerPixel);
  Colours colours(header.charsPerPixel);
  for (int i = 0; i < header.colours; ++i) {
    const std::optional<std::string_view> line = strings.Next();
    if (!line || line->size() < cpp) throw PictureLoadError();
    const auto colour = LineColour(line->substr(cpp));
    if (!colour) throw PictureLoadError();
    colours.transparent = colours.transparent || *colour == kTransparent;
    colours.map.Add(line->substr(0, cpp), *colour);
  }
  return ReadRows(header, colours, strings);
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
    if (!value) throw PictureLoadError();
    const std::string_view name = words[1];
    if (name.ends_with("_format")) versionOne = *value == 1;
    if (name.ends_with("_width")) header.width = *value;
    if (name.ends_with("_height")) header.height = *value;
    if (name.ends_with("_ncolors")) header.colours = *value;
    if (name.ends_with("_chars_per_pixel")) header.charsPerPixel = *value;
  }
  if (!versionOne || !HeaderFits(header, text.size())) throw PictureLoadError();
  const std::size_t colourArray = text.find("_colors[]");
  const std::size_t pixelArray = text.find("_pixels[]");
  if (colourArray == std::string_view::npos || pixelArray == std::string_view::npos)
    throw PictureLoadError();
  XpmStrings pairs(text.substr(colourArray), XpmStrings::Form::kC);
  Colours colours(header.charsPerPixel);
  // Exactly one pair of characters and colour for each colour the header counts.
  for (int i = 0; i < header.colours; ++i) {
    const std::optional<std::string_view> chars = pairs.Next();
    const std::optional<std::string_view> value = pairs.Next();
    if (!chars || !value || chars->size() != static_cast<std::size_t>(header.charsPerPixel)) {
      throw PictureLoadError();
    }
    const auto colour = ColourValue(*value);
    if (!colour) throw PictureLoadError();
    colours.transparent = colours.transparent || *colour == kTransparent;
    colours.map.Add(*chars, *colour);
  }
  if (pairs.Next() || pairs.broken()) throw PictureLoadError();
  return ReadRows(header, colours, XpmStrings(text.substr(pixelArray), XpmStrings::Form::kC));
}

}  // namespace

RgbPicture ReadXpm(std::span<const std::uint8_t> file) {
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  const std::string_view start = SkipSpace(text);
  if (text.starts_with("! XPM2")) {
    return ReadStrings(XpmStrings(text, XpmStrings::Form::kLines), file.size());
  }
  if (start.starts_with("/* XPM */")) {
    return ReadStrings(XpmStrings(start, XpmStrings::Form::kC), file.size());
  }
  if (start.starts_with("; XPM2 Lisp")) {
    return ReadStrings(XpmStrings(start, XpmStrings::Form::kLisp), file.size());
  }
  if (start.starts_with("#define")) return ReadVersion1(text);
  throw PictureLoadError();
}

bool IsXpmStart(std::span<const std::uint8_t> start) {
  const std::string_view text(reinterpret_cast<const char*>(start.data()), start.size());
  if (text.starts_with("! XPM2")) return true;
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  const std::string_view rest = text.substr(first);
  for (const std::string_view xpm : {"/* XPM */", "; XPM2 Lisp", "#define"}) {
    if (rest.starts_with(xpm)) return true;
  }
  return false;
}

}  // namespace tonquil
