#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tonquil::test {

// Where the public picture suites are looked for: beside the source tree (../shared/suites), or
// the folder that TONQUIL_SUITES names.
std::filesystem::path PictureSuitesPath();
// That folder, or nullopt when it is absent. Then the test that asks is skipped, saying where the
// suites were looked for, and must return.
std::optional<std::filesystem::path> PictureSuitesFolderOrSkip();

// Every picture of the suites, by path relative to the folder, sorted; their read-mes, licences
// and descriptions are not pictures.
std::vector<std::string> SuitePictures(const std::filesystem::path& folder);

// What the suites' read-me expects of tonquil-cli for a picture.
enum class SuiteClass {
  kGood,          // the gray levels of a reference
  kQuestionable,  // refused, or the levels of a reference
  kBad,           // refused, or the levels of a reference
  kRefuse,        // a format we do not read: refused
};
SuiteClass ClassOf(const std::string& relative);
const char* NameOf(SuiteClass suiteClass);

}  // namespace tonquil::test
