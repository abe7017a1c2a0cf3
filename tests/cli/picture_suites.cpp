/*
 * Collects the picture files of a suites folder and sorts each into the outcome the command-line
 * tool is expected to give. SuitePictures walks the folder recursively, keeps regular files by
 * extension and returns sorted relative paths with '/' separators. ClassOf takes such a path, and
 * NameOf turns its class into a word for messages.
 */
#include "tests/cli/picture_suites.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tonquil::test {

namespace fs = std::filesystem;

std::vector<std::string> SuitePictures(const fs::path& folder) {
  // Compared exactly, so case matters and a file ending in .PNG is not listed; for a.tar.gz the
  // extension is .gz.
  static constexpr std::array<std::string_view, 16> kPictureExtensions = {
      ".bmp", ".png", ".jpg", ".jpeg", ".xpm", ".ico", ".cur",  ".icns",
      ".pbm", ".pgm", ".ppm", ".pnm",  ".gif", ".tif", ".tiff", ".gz"};
  std::vector<std::string> pictures;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    if (std::find(kPictureExtensions.begin(), kPictureExtensions.end(), extension) !=
        kPictureExtensions.end()) {
      // generic_string uses forward slashes, which the folder prefixes in ClassOf rely on.
      pictures.push_back(fs::relative(entry.path(), folder).generic_string());
    }
  }
  // Sorting fixes the order, since directory iteration order is unspecified.
  std::sort(pictures.begin(), pictures.end());
  return pictures;
}

SuiteClass ClassOf(const std::string& relative) {
  const std::string name = fs::path(relative).filename().string();
  const std::string extension = fs::path(relative).extension().string();
  const auto under = [&](std::string_view folder) { return relative.starts_with(folder); };
  // Checked first, so a refused extension wins over any folder rule below: a .gif under
  // bmpsuite/b/ is kRefuse, not kBad.
  if (extension == ".gif" || extension == ".tif" || extension == ".tiff" || extension == ".pnm" ||
      extension == ".gz" || relative == "pillow/Tests/images/courB08.pbm") {
    return SuiteClass::kRefuse;
  }
  if (under("bmpsuite/q/") || under("bmpsuite/x/") ||
      under("image-rs/tests/images/bmp/images/lenient/") || under("libxpm/pixmaps/other/") ||
      relative == "rust-icns/tests/icns/ic12.icns" ||
      relative == "pillow/Tests/images/pillow3.icns" ||
      relative == "pillow/Tests/images/hopper_unexpected.ico" ||
      // 12-bit samples, beyond the libjpeg-turbo we build with: it may be refused.
      relative == "libjpeg-turbo/testimages/monkey12.jpg") {
    return SuiteClass::kQuestionable;
  }
  // pngsuite files whose names begin with x count as bad.
  if (under("bmpsuite/b/") || (under("pngsuite/") && name.starts_with("x")) ||
      under("libxpm/pixmaps/invalid/") || under("libxpm/pixmaps/no-mem/") ||
      under("image-rs/tests/bad/") || under("image-rs/tests/regression/") ||
      relative == "pillow/Tests/images/no_cursors.cur" ||
      relative == "pillow/Tests/images/negative_size.ppm" ||
      relative == "pillow/Tests/images/decompression_bomb.ico" ||
      (under("pillow/") && name.starts_with("oom-") && extension == ".icns")) {
    return SuiteClass::kBad;
  }
  return SuiteClass::kGood;
}

const char* NameOf(SuiteClass suiteClass) {
  switch (suiteClass) {
    case SuiteClass::kGood:
      return "good";
    case SuiteClass::kQuestionable:
      return "questionable";
    case SuiteClass::kBad:
      return "bad";
    case SuiteClass::kRefuse:
      return "refuse";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

}  // namespace tonquil::test
