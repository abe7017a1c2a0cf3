#pragma once

#include <memory>

#include "cli/art_output.h"
#include "cli/font_ink.h"
#include "convert/text_writer.h"

namespace tonquil {

// The size in pixels of the PNG that draws text art of `codes` in `font`: a cell per character,
// one line a cell high, no margin.
PictureSize PngSizeFor(PictureSize codes, const FontInk& font);

// Draws the text art as `font` draws it, black on white, or with `colour` each code in its
// pixel's colour, into `output` as a PNG, one line of cells at a time. The font must draw every
// code that arrives (FontInk::Draws); the PNG's size must fit the limit of pictures.
std::unique_ptr<ArtOutput> MakePngOutput(TextWriter& output, FontInk& font, bool colour);

}  // namespace tonquil
