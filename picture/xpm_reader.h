#pragma once

#include <cstdint>
#include <span>

#include "picture/rgb_picture.h"

namespace tonquil {

// Reads an X pixmap: XPM3 (a C array of strings after "/* XPM */") or XPM2 (a line a string
// after "! XPM2"), any number of characters a pixel. Colours come from the 'c' key (else 'g',
// 'g4', 'm'): #RGB, #RRGGBB, #RRRGGGBBB or #RRRRGGGGBBBB, an X11 colour name, or None for a
// transparent pixel. Throws PictureLoadError for a colour X11 does not define, a pixel whose
// characters name no colour, missing rows, or a size above the picture limit.
RgbPicture ReadXpm(std::span<const std::uint8_t> file);

// Whether a file's first bytes start one of the forms ReadXpm reads.
bool IsXpmStart(std::span<const std::uint8_t> start);

}  // namespace tonquil
