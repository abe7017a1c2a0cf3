#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_load_error.h"
#include "pixel_view.h"

namespace tonquil {

// A loaded picture: rows without padding, each pixel opaque $FFRRGGBB.
struct LoadedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Loads a picture file (UTF-8 name), the decoder chosen by the extension of the file's own name
// (ASCII case folded), every pixel composited over white. Throws PictureLoadError on any
// failure.
LoadedPicture LoadPicture(const std::string& fileName);

// The engine's view of a loaded picture; writes go to `picture`.
PixelView ViewOf(LoadedPicture& picture);

}  // namespace tonquil
