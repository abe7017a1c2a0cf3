#pragma once

#include <string>

#include "base/pixel_view.h"
#include "convert/gray_table.h"
#include "convert/text_writer.h"

namespace tonquil {

// The output name that the window forms from its edit box: the first 255 bytes of its UTF-8.
std::string OutputNameFromText(const std::string& utf8Text);

// Writes the text art of `picture` to `outputName` (empty: standard output), one line per row,
// and repaints every pixel in its gray, opaque. Throws OutputOpenError when the file cannot be
// opened (nothing painted then) and IoError when a write or the close fails (file closed).
// `levels.MaxLevel` must be at least 0.
void ConvertPicture(PixelView picture, const GrayLevels& levels, const std::string& outputName);

// The same pass into a writer that is already open; the caller closes it.
void ConvertPicture(PixelView picture, const GrayLevels& levels, TextWriter& output);

}  // namespace tonquil
