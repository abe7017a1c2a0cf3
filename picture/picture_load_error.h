#pragma once

#include <stdexcept>

namespace tonquil {

// Every failure of loading a picture; the window and the CLI show its one text.
class PictureLoadError : public std::runtime_error {
 public:
  PictureLoadError() : std::runtime_error("Unsupported image format") {}
};

}  // namespace tonquil
