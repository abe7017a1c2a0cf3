#pragma once

#include <string>

namespace tonquil {

// True only when an entry of that name exists and is not a directory; the name goes to the
// system unchanged.
bool IsExistingFile(const std::string& name);

}  // namespace tonquil
