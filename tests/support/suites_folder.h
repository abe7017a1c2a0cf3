#pragma once

#include <filesystem>
#include <optional>

namespace tonquil::test {

// Where the public picture suites are looked for: beside the source tree (../shared/suites), or
// the folder that TONQUIL_SUITES names.
std::filesystem::path PictureSuitesPath();

// That folder, or nullopt when it is absent. Then the test that asks is skipped, saying where the
// suites were looked for, and must return.
std::optional<std::filesystem::path> PictureSuitesFolderOrSkip();

}  // namespace tonquil::test
