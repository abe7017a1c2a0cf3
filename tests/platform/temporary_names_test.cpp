#include "platform/temporary_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace tonquil {
namespace {

constexpr NameLimits kPosix{"/", 255, 4096};
constexpr NameLimits kWindows{"\\/:", 255, 32767, true};

// Repeats `text` `count` times.
std::string Times(const std::string& text, std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += text;
  return all;
}

// NAME between the dots of ".NAME.". Appended, not added: GCC 12 at -O3 warns falsely about
// "literal" + std::string.
std::string Dotted(const std::string& name) {
  std::string dotted(".");
  dotted.append(name).append(".");
  return dotted;
}

// A candidate without its six random letters.
std::string PrefixOf(const std::string& candidate) {
  return candidate.substr(0, candidate.size() - 6);
}

TEST(TemporaryNames, SitBesideTheTargetAndCutItsNameToFit) {
  const std::string euro = "\xE2\x82\xAC";      // 3 bytes, 1 UTF-16 unit
  const std::string clef = "\xF0\x9D\x84\x9E";  // 4 bytes, 2 UTF-16 units
  const struct {
    std::string path;
    NameLimits limits;
    std::string prefix;
  } cases[] = {
      {"out.txt", kPosix, ".out.txt."},
      {"/tmp/art/out.txt", kPosix, "/tmp/art/.out.txt."},
      {"C:\\art\\out.txt", kWindows, "C:\\art\\.out.txt."},
      {"C:out.txt", kWindows, "C:.out.txt."},
      {"a/b\\c", kPosix, "a/.b\\c."},  // a backslash is part of a POSIX name
      // The longest name leaves room for two dots and six letters.
      {Times("n", 255), kPosix, Dotted(Times("n", 247))},
      // Never inside a character: 82 euro signs are 246 bytes, an 83rd would pass 247.
      {Times(euro, 85), kPosix, Dotted(Times(euro, 82))},
      // Windows counts UTF-16 units: 247 euro signs fit, and 123 clefs (246 units).
      {Times(euro, 250), kWindows, Dotted(Times(euro, 247))},
      {Times(clef, 125), kWindows, Dotted(Times(clef, 123))},
  };
  for (const auto& c : cases) {
    TemporaryNames names(c.path, c.limits);
    ASSERT_TRUE(names.possible()) << c.path;
    const std::string candidate = names.Next();
    EXPECT_EQ(PrefixOf(candidate), c.prefix) << c.path;
  }
}

TEST(TemporaryNames, AreRandomLettersAndRefusedWhereThePathWouldBeTooLong) {
  TemporaryNames names("out.txt", kPosix);
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string candidate = names.Next();
    for (const char c : candidate.substr(candidate.size() - 6)) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << candidate;
    }
    seen.insert(candidate);
  }
  EXPECT_GT(seen.size(), 45u);

  const std::string deep = Times("folder/", 584) + "out.txt";  // 4095 bytes
  EXPECT_FALSE(TemporaryNames(deep, kPosix).possible());
  EXPECT_TRUE(TemporaryNames(deep, kWindows).possible());
}

// The step's answers in turn; past the list it answers with the last one.
TEST(TemporaryNames, AStepGoesOnToNewNamesOnlyWhileTheyAreTaken) {
  const struct {
    std::vector<NameUse> answers;
    bool done;
    std::size_t namesTried;  // 0: as many as it takes to give up
  } cases[] = {
      {{NameUse::kDone}, true, 1},    {{NameUse::kTaken, NameUse::kTaken, NameUse::kDone}, true, 3},
      {{NameUse::kFailed}, false, 1}, {{NameUse::kTaken, NameUse::kFailed}, false, 2},
      {{NameUse::kTaken}, false, 0},
  };
  for (const auto& c : cases) {
    TemporaryNames names("out.txt", kPosix);
    std::vector<std::string> tried;
    const bool done = UseFreeName(names, [&](const std::string& candidate) {
      tried.push_back(candidate);
      return c.answers[std::min(tried.size(), c.answers.size()) - 1];
    });
    EXPECT_EQ(done, c.done) << tried.size();
    if (c.namesTried != 0) {
      EXPECT_EQ(tried.size(), c.namesTried);
    }
  }
}

}  // namespace
}  // namespace tonquil
