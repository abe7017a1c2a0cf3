#pragma once

#include <memory>
#include <string>

#include "cli/art_output.h"
#include "convert/text_writer.h"

namespace tonquil {

// How the page draws the art. A cell size of 0 leaves it as the browser's font has it; a given
// one sets the line height and the letter spacing so that each cell is as the PNG draws it.
struct HtmlLook {
  bool colour = false;
  std::string fontFamily = "monospace";
  int fontSizePx = 16;
  int cellWidthPx = 0;
  int cellHeightPx = 0;
};

// One standalone UTF-8 page holding the text art in a <pre>, escaped, in colour where asked with
// runs of one colour in one span. The text of the <pre> is the plain text apart from line ends.
std::unique_ptr<ArtOutput> MakeHtmlOutput(TextWriter& output, const HtmlLook& look);

}  // namespace tonquil
