#include "cli/html_output.h"

#include <array>
#include <cstring>
#include <vector>

namespace tonquil {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// The longest a code can take: "</span><span style=color:#rrggbb>" and two bytes written as
// "&#xNN;".
constexpr std::size_t kMostPerCode = 33 + 2 * 6;
constexpr char kCloseSpan[] = "</span>";
constexpr char kHex[] = "0123456789abcdef";

// Bytes that stand in the page as they are: printable ASCII but the three that HTML reads as
// markup, and the tab.
constexpr std::array<bool, 256> MakePlainBytes() {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x7F; ++byte) plain[static_cast<std::size_t>(byte)] = true;
  plain['&'] = plain['<'] = plain['>'] = false;
  plain['\t'] = true;
  return plain;
}

constexpr std::array<bool, 256> kPlainBytes = MakePlainBytes();

char* Put(char* at, const char* text, std::size_t length) {
  std::memcpy(at, text, length);
  return at + length;
}

char* PutByte(char* at, unsigned char byte) {
  if (kPlainBytes[byte]) {
    *at = static_cast<char>(byte);
    return at + 1;
  }
  switch (byte) {
    case '&':
      return Put(at, "&amp;", 5);
    case '<':
      return Put(at, "&lt;", 4);
    case '>':
      return Put(at, "&gt;", 4);
    default:
      // A control, or a byte that is not part of a UTF-8 character: the browser shows the
      // character of that number (for 0x80 to 0x9F the one Windows-1252 gives it).
      at = Put(at, "&#x", 3);
      *at++ = kHex[byte >> 4];
      *at++ = kHex[byte & 0xF];
      *at++ = ';';
      return at;
  }
}

char* PutCode(char* at, const char* code) {
  const auto first = static_cast<unsigned char>(code[0]);
  const auto second = static_cast<unsigned char>(code[1]);
  // A code that is one two-byte UTF-8 character is that character on the page.
  if ((kPlainBytes[first] && kPlainBytes[second]) ||
      (first >= 0xC2 && first <= 0xDF && second >= 0x80 && second <= 0xBF)) {
    at[0] = code[0];
    at[1] = code[1];
    return at + 2;
  }
  return PutByte(PutByte(at, first), second);
}

char* PutColour(char* at, std::uint32_t pixel) {
  at = Put(at, "<span style=color:#", 19);
  for (int shift = 20; shift >= 0; shift -= 4) *at++ = kHex[pixel >> shift & 0xF];
  *at++ = '>';
  return at;
}

// A CSS string of the family's name, safe inside <style>: a quote, a backslash, a control or a
// '<' is written as its code point.
std::string CssString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\' || c == '<') {
      quoted += '\\';
      if (byte >= 0x10) quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
      quoted += ' ';
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

class HtmlOutput final : public ArtOutput {
 public:
  HtmlOutput(TextWriter& output, const HtmlLook& look)
      : output_(output), look_(look), buffer_(kBufferSize) {}

  void Start(PictureSize) override {
    std::string style = "pre{margin:0;font-family:";
    if (look_.fontFamily.empty() || look_.fontFamily == "monospace") {
      style += "monospace";
    } else {
      style += CssString(look_.fontFamily) + ",monospace";
    }
    style += ";font-size:" + std::to_string(look_.fontSizePx) + "px";
    if (look_.cellHeightPx > 0)
      style += ";line-height:" + std::to_string(look_.cellHeightPx) + "px";
    // 1ch is the advance of every character of a monospace font, whichever font the browser
    // found: the spacing makes each one as wide as a cell.
    if (look_.cellWidthPx > 0) {
      style += ";letter-spacing:calc(" + std::to_string(look_.cellWidthPx) + "px - 1ch)";
    }
    style += ";font-kerning:none;font-variant-ligatures:none}";
    for (const char* line :
         {"<!DOCTYPE html>", "<html>", "<head>", "<meta charset=\"utf-8\">",
          "<title>Text art</title>", "<style>", "body{margin:0;background:#fff;color:#000}",
          style.c_str(), "</style>", "</head>", "<body>", "<pre>"}) {
      output_.Write(line, std::strlen(line));
      // A line end right after <pre> is not part of its text.
      output_.WriteLineEnd();
    }
  }

  void Row(const char* codes, const std::uint32_t* pixels, std::int64_t width) override {
    char* const begin = buffer_.data();
    char* const room = begin + buffer_.size() - kMostPerCode - (sizeof kCloseSpan - 1);
    char* at = begin;
    std::uint32_t runColour = 0;
    for (std::int64_t x = 0; x < width; ++x) {
      if (at > room) {
        output_.Write(begin, static_cast<std::size_t>(at - begin));
        at = begin;
      }
      if (look_.colour) {
        const std::uint32_t pixel = pixels[x] & 0xFFFFFF;
        if (x == 0 || pixel != runColour) {
          if (x > 0) at = Put(at, kCloseSpan, sizeof kCloseSpan - 1);
          runColour = pixel;
          at = PutColour(at, pixel);
        }
      }
      at = PutCode(at, codes + 2 * x);
    }
    if (look_.colour && width > 0) at = Put(at, kCloseSpan, sizeof kCloseSpan - 1);
    output_.Write(begin, static_cast<std::size_t>(at - begin));
    output_.WriteLineEnd();
  }

  void Finish() override {
    for (const char* line : {"</pre>", "</body>", "</html>"}) {
      output_.Write(line, std::strlen(line));
      output_.WriteLineEnd();
    }
  }

 private:
  TextWriter& output_;
  HtmlLook look_;
  std::vector<char> buffer_;
};

}  // namespace

std::unique_ptr<ArtOutput> MakeHtmlOutput(TextWriter& output, const HtmlLook& look) {
  return std::make_unique<HtmlOutput>(output, look);
}

}  // namespace tonquil
