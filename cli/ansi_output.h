#pragma once

#include <memory>

#include "cli/art_output.h"
#include "convert/text_writer.h"

namespace tonquil {

// Terminals that say so take any colour; the rest are sure to have the 256-colour palette.
enum class AnsiColours { kTrueColour, kPalette256 };

// From COLORTERM's value, nullptr when it is unset: "truecolor" or "24bit" give kTrueColour.
AnsiColours AnsiColoursFor(const char* colorterm);

// Text art for a terminal: each code in its pixel's colour, an escape only where the colour
// changes, the colour reset at each line's end before the writer's line end. Without the escapes
// the bytes are those of the plain text, apart from the resets.
std::unique_ptr<ArtOutput> MakeAnsiOutput(TextWriter& output, AnsiColours colours);

}  // namespace tonquil
