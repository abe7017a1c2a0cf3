#pragma once

#include <memory>

#include "cli/cli_platform.h"

namespace tonquil {

// The picture that `options` names (standard input for "-"), in `format`, opened as
// PictureStream opens it: in strips as the conversion goes where they take the picture, else
// whole first. Throws PictureLoadError when the picture does not load, std::bad_alloc when
// memory runs out.
std::unique_ptr<CliPicture> OpenPicture(const CliOptions& options, PictureFormat format);

}  // namespace tonquil
