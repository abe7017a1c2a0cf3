#pragma once

#include <string>

namespace tonquil {

// The program file's name without folder and last extension: the caption of every box.
std::string ApplicationTitle();
std::string ApplicationTitleFromPath(const std::string& programPath);

}  // namespace tonquil
