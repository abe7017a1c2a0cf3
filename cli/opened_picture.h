#pragma once

#include <memory>

#include "cli/cli_platform.h"

namespace tonquil {

// The picture that `options` names (standard input for "-"), in `format`. JPEG and PNG are
// decoded in strips as the conversion goes, where the strips take the picture; everything else
// is loaded whole first, exactly as the window loads it. Throws PictureLoadError when the picture
// does not load, std::bad_alloc when memory runs out.
std::unique_ptr<CliPicture> OpenPicture(const CliOptions& options, PictureFormat format);

}  // namespace tonquil
