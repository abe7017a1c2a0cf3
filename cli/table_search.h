#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tonquil {

// Where a table is looked for when none is named, in order: grayscale.txt in the working folder,
// the user's own in their settings folder, and the one installed with the program.
std::vector<std::string> TablePlaces();

// The first of TablePlaces() that exists; none when there is no table anywhere.
std::optional<std::string> FindTable();

// The one line that says where the table was looked for and how to make one.
std::string NoTableText();

}  // namespace tonquil
