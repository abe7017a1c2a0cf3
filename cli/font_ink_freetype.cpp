#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/font_ink.h"

#ifdef TONQUIL_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace tonquil {
namespace {

// A real font's cell and glyphs stay within a few ems; a crafted one may claim any size. Eight ems
// a side keeps the cell within 4 MiB and every glyph within 1 MiB at the largest size.
constexpr std::int64_t kLargestSideInEms = 8;

// 26.6 fixed point to whole pixels, rounded; nullopt outside what a real font can need.
std::optional<int> Pixels(std::int64_t value, std::int64_t largestSide) {
  if (value < -largestSide * 64 || value > largestSide * 64) return std::nullopt;
  return static_cast<int>((value + 32) >> 6);
}

#ifdef TONQUIL_FONTCONFIG
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; });
  return text;
}

// The file of the font that fontconfig knows by `name`, only where the family it finds is the
// one asked for: fontconfig falls back on some other font for any name.
std::optional<std::string> FileOfFontNamed(const std::string& name) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (pattern == nullptr) return std::nullopt;
  std::optional<std::string> file;
  FcChar8* wanted = nullptr;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &wanted) == FcResultMatch) {
    const std::string wantedFamily = Lower(reinterpret_cast<const char*>(wanted));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match != nullptr) {
      FcChar8* family = nullptr;
      FcChar8* path = nullptr;
      bool sameFamily = false;
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        sameFamily = sameFamily || Lower(reinterpret_cast<const char*>(family)) == wantedFamily;
      }
      if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
      }
      FcPatternDestroy(match);
    }
  }
  FcPatternDestroy(pattern);
  return file;
}
#endif

constexpr char kCellTooLarge[] = "its cell is absurdly large (more than 8 ems a side)";

std::string TooLarge(unsigned char byte) {
  return std::string("its glyph of '") + static_cast<char>(byte) +
         "' is absurdly large (more than 8 ems from its origin)";
}

// FreeType short of memory is not a fault of the font: a glyph it could not load must not count
// as blank, nor the font as unreadable.
bool Succeeded(FT_Error error) {
  if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
  return error == 0;
}

struct Glyph {
  int left = 0;  // from the pen position
  int top = 0;   // rows above the baseline
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;
  std::uint64_t total = 0;  // all its coverage
};

}  // namespace

struct FontInk::Engine {
  std::string file;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int advance = 0;
  int ascender = 0;
  int height = 0;
  std::int64_t largestSide = 0;
  std::array<std::optional<Glyph>, 128> glyphs;
  std::vector<std::uint8_t> cell;

  ~Engine() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  const Glyph& GlyphOf(unsigned char byte) {
    std::optional<Glyph>& glyph = glyphs[byte & 0x7F];
    if (glyph) return *glyph;
    glyph.emplace();
    const bool printable = byte >= 0x20 && byte < 0x7F;
    const FT_UInt index = printable ? FT_Get_Char_Index(face, byte) : 0;
    if (index == 0 || !Succeeded(FT_Load_Glyph(face, index, FT_LOAD_TARGET_NORMAL))) {
      return *glyph;  // nothing drawn
    }
    // Its size is checked before FreeType allocates the bitmap for it.
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_BBox box;
      FT_Outline_Get_CBox(&face->glyph->outline, &box);
      if (!Pixels(box.xMin, largestSide) || !Pixels(box.xMax, largestSide) ||
          !Pixels(box.yMin, largestSide) || !Pixels(box.yMax, largestSide)) {
        throw FontError(TooLarge(byte));
      }
    }
    if (!Succeeded(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))) return *glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return *glyph;
    // An embedded bitmap comes as it is: checked here.
    if (bitmap.width > largestSide || bitmap.rows > largestSide ||
        std::abs(std::int64_t{face->glyph->bitmap_left}) > largestSide ||
        std::abs(std::int64_t{face->glyph->bitmap_top}) > largestSide) {
      throw FontError(TooLarge(byte));
    }
    glyph->left = face->glyph->bitmap_left;
    glyph->top = face->glyph->bitmap_top;
    glyph->width = static_cast<int>(bitmap.width);
    glyph->rows = static_cast<int>(bitmap.rows);
    glyph->coverage.resize(static_cast<std::size_t>(glyph->width) *
                           static_cast<std::size_t>(glyph->rows));
    for (int y = 0; y < glyph->rows; ++y) {
      const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
      std::copy(row, row + glyph->width,
                glyph->coverage.begin() + std::ptrdiff_t{y} * glyph->width);
      for (int x = 0; x < glyph->width; ++x) glyph->total += row[x];
    }
    return *glyph;
  }
};

FontInk::FontInk(const std::string& font, int pixelSize) : engine_(std::make_unique<Engine>()) {
  if (pixelSize < kMinFontPixelSize || pixelSize > kMaxFontPixelSize) {
    throw FontError("no size of " + std::to_string(pixelSize) + " pixels can be drawn");
  }
  engine_->largestSide = kLargestSideInEms * pixelSize;
  std::string file = font;
  std::error_code error;
  if (!std::filesystem::is_regular_file(font, error)) {
#ifdef TONQUIL_FONTCONFIG
    const std::optional<std::string> named = FileOfFontNamed(font);
    if (!named) throw FontError("font not found");
    file = *named;
#else
    throw FontError("font not found");
#endif
  }
  engine_->file = file;
  if (!Succeeded(FT_Init_FreeType(&engine_->library))) {
    throw FontError("cannot start the font engine");
  }
  if (!Succeeded(FT_New_Face(engine_->library, file.c_str(), 0, &engine_->face))) {
    throw FontError("not a font that can be read");
  }
  FT_Face face = engine_->face;
  if (!FT_IS_FIXED_WIDTH(face) || !FT_IS_SCALABLE(face)) throw FontError("not a monospace font");
  if (!Succeeded(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) ||
      !Succeeded(FT_Load_Char(face, 'M', FT_LOAD_DEFAULT))) {
    throw FontError("not a font that can be read");
  }
  // FT_Pos is 32 bits on Windows: the height is worked out in 64.
  const FT_Size_Metrics& metrics = face->size->metrics;
  const std::int64_t largest = engine_->largestSide;
  const std::optional<int> advance = Pixels(face->glyph->advance.x, largest);
  const std::optional<int> ascender = Pixels(metrics.ascender, largest);
  const std::optional<int> height =
      Pixels(std::int64_t{metrics.ascender} - std::int64_t{metrics.descender}, largest);
  if (!advance || !ascender || !height) throw FontError(kCellTooLarge);
  engine_->advance = *advance;
  engine_->ascender = *ascender;
  engine_->height = *height;
  if (engine_->advance <= 0 || engine_->height <= 0) throw FontError("not a monospace font");
  engine_->cell.resize(static_cast<std::size_t>(2 * engine_->advance) *
                       static_cast<std::size_t>(engine_->height));
}

FontInk::~FontInk() = default;

const std::string& FontInk::fileName() const { return engine_->file; }

double FontInk::Ink(std::array<char, 2> code) {
  Engine& engine = *engine_;
  const double area = 255.0 * static_cast<double>(engine.cell.size());
  // Most glyphs stay inside their own half of the cell: then nothing overlaps or is cut, and the
  // ink is the sum of both.
  const Glyph& first = engine.GlyphOf(static_cast<unsigned char>(code[0]));
  const Glyph& second = engine.GlyphOf(static_cast<unsigned char>(code[1]));
  const auto inside = [&](const Glyph& glyph, int half) {
    const int left = half * engine.advance + glyph.left;
    const int top = engine.ascender - glyph.top;
    return glyph.rows == 0 ||
           (left >= half * engine.advance && left + glyph.width <= (half + 1) * engine.advance &&
            top >= 0 && top + glyph.rows <= engine.height);
  };
  if (inside(first, 0) && inside(second, 1)) {
    return static_cast<double>(first.total + second.total) / area;
  }
  Draw(code, engine.cell.data());
  std::uint64_t sum = 0;
  for (const std::uint8_t value : engine.cell) sum += value;
  return static_cast<double>(sum) / area;
}

int FontInk::advance() const { return engine_->advance; }

int FontInk::lineHeight() const { return engine_->height; }

std::string FontInk::familyName() const {
  const char* family = engine_->face->family_name;
  return family != nullptr ? family : "monospace";
}

bool FontInk::Draws(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (value == ' ') return true;
  return value > 0x20 && value < 0x7F && FT_Get_Char_Index(engine_->face, value) != 0;
}

void FontInk::Draw(std::array<char, 2> code, std::uint8_t* cell) {
  Engine& engine = *engine_;
  const int width = 2 * engine.advance;
  std::fill(cell, cell + engine.cell.size(), std::uint8_t{0});
  // Both glyphs drawn at their pen positions; where they overlap, coverage adds up to solid.
  for (int i = 0; i < 2; ++i) {
    const Glyph& glyph =
        engine.GlyphOf(static_cast<unsigned char>(code[static_cast<std::size_t>(i)]));
    const int left = i * engine.advance + glyph.left;
    const int top = engine.ascender - glyph.top;
    for (int y = 0; y < glyph.rows; ++y) {
      const int cellY = top + y;
      if (cellY < 0 || cellY >= engine.height) continue;
      for (int x = 0; x < glyph.width; ++x) {
        const int cellX = left + x;
        if (cellX < 0 || cellX >= width) continue;
        // Every side is bounded (largestSide), so these products fit.
        std::uint8_t& at = cell[static_cast<std::size_t>(cellY * width + cellX)];
        at = static_cast<std::uint8_t>(
            std::min(255, at + glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)]));
      }
    }
  }
}

}  // namespace tonquil
