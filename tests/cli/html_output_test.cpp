// The web page of text art: its <pre> holds every code, escaped where HTML would read it
// otherwise, in runs of one colour where colour is asked for, inside a page of the chosen look.
#include "cli/html_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/written_art.h"

namespace tonquil {
namespace {

using test::Art;

// Wraps the writer that test::WrittenArt hands over in the HTML output of the given look, so each
// test gets the whole page back as one string. Line ends default to LF.
std::string Written(const Art& art, const HtmlLook& look, LineEnd lineEnd = LineEnd::kLf) {
  return test::WrittenArt(art, lineEnd,
                          [&](TextWriter& writer) { return MakeHtmlOutput(writer, look); });
}

// What lies between the page's <pre> (and the line end after it, which is not text) and </pre>.
std::string PreContent(const std::string& page, const std::string& lineEnd = "\n") {
  // The line end is part of the searched tag, so the result starts at the first code; with the
  // wrong line end the search fails and "<no pre>" comes back.
  const std::string open = "<pre>" + lineEnd;
  const std::size_t begin = page.find(open);
  // The last </pre> is taken. end < begin stops substr's length from wrapping around. For
  // "<pre>\nab\n</pre>", begin is 0, open.size() is 6 and end is 9, so the result is substr(6, 3),
  // which is "ab\n".
  const std::size_t end = page.rfind("</pre>");
  if (begin == std::string::npos || end == std::string::npos || end < begin) return "<no pre>";
  return page.substr(begin + open.size(), end - begin - open.size());
}

// Colours are 0xRRGGBB and come out after '#' as six lower-case hex digits.
constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
const HtmlLook kPlain{};
const HtmlLook kColour{.colour = true};

// The "a font's cells" case shows that cells of 12 by 23 come out as letter-spacing:calc(12px -
// 1ch) and line-height:23px.
HtmlLook FontLook(const std::string& family, int size = 16, int cellWidth = 0, int cellHeight = 0) {
  HtmlLook look;
  look.fontFamily = family;
  look.fontSizePx = size;
  look.cellWidthPx = cellWidth;
  look.cellHeightPx = cellHeight;
  return look;
}

TEST(HtmlOutput, EscapesWhatHtmlWouldReadOtherwise) {
  struct Case {
    std::string code;
    std::string expected;
  };
  // Each code is one pixel's two bytes. Whole UTF-8 characters, tab, space and quotes pass
  // through. Lone, truncated or overlong sequences, control bytes and DEL each become &#x with two
  // lower-case hex digits.
  const Case cases[] = {
      {"@.", "@."},
      {"<>", "&lt;&gt;"},
      {"&&", "&amp;&amp;"},
      {"\"'", "\"'"},
      {"\t ", "\t "},
      {"\xC3\xA9", "\xC3\xA9"},  // one UTF-8 character
      {"\xC2\xB7", "\xC2\xB7"},
      {"\xB0\xB0", "&#xb0;&#xb0;"},  // bytes of another code page
      {"\xC3.", "&#xc3;."},          // half a character
      {"\xE2\x96", "&#xe2;&#x96;"},  // two thirds of one
      {"\xC0\xAF", "&#xc0;&#xaf;"},  // a character spelt too long
      {std::string("\0\x1b", 2), "&#x00;&#x1b;"},
      {"\r\n", "&#x0d;&#x0a;"},
      {"\x7F~", "&#x7f;~"},
  };
  // kPlain writes no spans, and the one line still ends with its line end, hence the added "\n".
  for (const Case& c : cases) {
    const Art art{{c.code}, {{kRed}}};
    EXPECT_EQ(PreContent(Written(art, kPlain)), c.expected + "\n") << c.expected;
  }
}

TEST(HtmlOutput, MergesRunsOfOneColourIntoOneSpan) {
  struct Case {
    const char* what;
    Art art;
    HtmlLook look;
    std::string expected;
  };
  // Red, red, blue, red gives three spans, not four. Equal colours on two lines still give two
  // spans.
  const Case cases[] = {
      {"no colour asked for", {{"aabbcc"}, {{kRed, kBlue, kRed}}}, kPlain, "aabbcc\n"},
      {"runs",
       {{"aabbccdd"}, {{kRed, kRed, kBlue, kRed}}},
       kColour,
       "<span style=color:#ff0000>aabb</span><span style=color:#0000ff>cc</span>"
       "<span style=color:#ff0000>dd</span>\n"},
      {"a run ends with its line",
       {{"aa", "bb"}, {{0x123456}, {0x123456}}},
       kColour,
       "<span style=color:#123456>aa</span>\n<span style=color:#123456>bb</span>\n"},
      {"escaped codes in a span",
       {{"<&"}, {{0xABCDEF}}},
       kColour,
       "<span style=color:#abcdef>&lt;&amp;</span>\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreContent(Written(c.art, c.look)), c.expected) << c.what;
  }
}

// A row wider than any block the writer fills at once comes out whole.
TEST(HtmlOutput, WritesRowsOfAnyWidth) {
  std::string codes;
  std::vector<std::uint32_t> pixels;
  std::string expected;
  for (std::uint32_t x = 0; x < 10000; ++x) {
    // resize cuts the appended "<\xC3\xA9" back to two bytes, leaving '<' and half a character.
    // That pixel is then expected as "&lt;&#xc3;".
    codes += x % 2 ? "<\xC3\xA9" : "ab";
    codes.resize(2 * (x + 1));
    // Neighbours differ by 0x010203 modulo 2^24, so no two adjacent pixels share a colour and each
    // gets its own span. For example, x = 2 gives 0x020406.
    pixels.push_back(x * 0x010203 & 0xFFFFFF);
  }
  const std::string page = Written({{codes}, {pixels}}, kColour);
  for (std::uint32_t x = 0; x < 10000; ++x) {
    char colour[8];
    // Eight bytes hold six digits and the terminating NUL.
    std::snprintf(colour, sizeof colour, "%06x", pixels[x]);
    expected += "<span style=color:#" + std::string(colour) + ">" + (x % 2 ? "&lt;&#xc3;" : "ab") +
                "</span>";
  }
  EXPECT_EQ(PreContent(page), expected + "\n");
}

TEST(HtmlOutput, IsAStandaloneUtf8PageInTheLookAskedFor) {
  struct Case {
    const char* what;
    HtmlLook look;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"the browser's monospace font as it is",
       kPlain,
       {"font-family:monospace;", "font-size:16px"},
       {"line-height", "letter-spacing"}},
      {"a font's cells",
       FontLook("DejaVu Sans Mono", 20, 12, 23),
       {"font-family:\"DejaVu Sans Mono\",monospace;", "font-size:20px", "line-height:23px",
        "letter-spacing:calc(12px - 1ch)"},
       {}},
      {"a name that would end the style",
       FontLook("a\"</style><script>\\"),
       {"font-family:\"a\\22 \\3c /style>\\3c script>\\5c \",monospace"},
       {"</style><script>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = Written({{"aa"}, {{0}}}, c.look);
    // rfind from position 0 can only match at the start, so this checks that the page begins with
    // the header.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u)
        << page;
    // 23 is the length of "</pre>\n</body>\n</html>\n", which is 7 + 8 + 8.
    EXPECT_EQ(page.substr(page.size() - 23), "</pre>\n</body>\n</html>\n");
    for (const std::string& text : c.present) EXPECT_NE(page.find(text), std::string::npos) << text;
    for (const std::string& text : c.absent) EXPECT_EQ(page.find(text), std::string::npos) << text;
  }
}

// Every line of the page ends as the text's would; the art's lines keep their order.
TEST(HtmlOutput, EndsLinesAsTheTextDoes) {
  const Art art{{"aa", "bb", "cc"}, {{0}, {0}, {0}}};
  for (const LineEnd lineEnd : {LineEnd::kCrLf, LineEnd::kLf}) {
    const std::string end = lineEnd == LineEnd::kCrLf ? "\r\n" : "\n";
    const std::string page = Written(art, kPlain, lineEnd);
    EXPECT_EQ(PreContent(page, end), "aa" + end + "bb" + end + "cc" + end);
    // A bare LF is one not preceded by CR. With CRLF there must be none anywhere in the page,
    // header included; with LF there must be some.
    std::size_t bare = 0;
    for (std::size_t at = 0; at < page.size(); ++at) {
      if (page[at] == '\n' && (at == 0 || page[at - 1] != '\r')) ++bare;
    }
    EXPECT_EQ(bare > 0, lineEnd == LineEnd::kLf);
    EXPECT_EQ(page.substr(page.size() - end.size()), end);
  }
}

}  // namespace
}  // namespace tonquil
