#include "tests/support/suites_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>

namespace tonquil::test {

namespace fs = std::filesystem;

fs::path PictureSuitesPath() {
  const char* named = std::getenv("TONQUIL_SUITES");
  return named != nullptr ? fs::path(named) : fs::path(TONQUIL_SUITES_DIR);
}

std::optional<fs::path> PictureSuitesFolderOrSkip() {
  const fs::path folder = PictureSuitesPath();
  std::error_code error;
  if (fs::is_directory(folder, error)) return folder;
  // GTEST_SKIP returns from where it stands, so it stands in a function of its own.
  [&folder] {
    GTEST_SKIP() << "no picture suites at " << folder.string()
                 << " (TONQUIL_SUITES names their folder)";
  }();
  return std::nullopt;
}

}  // namespace tonquil::test
