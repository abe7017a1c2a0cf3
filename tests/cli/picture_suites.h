#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/suites_folder.h"

namespace tonquil::test {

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
