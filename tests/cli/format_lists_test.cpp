// The completions and the manual pages write the picture formats out by hand: they must name
// exactly the format table's extensions, so that a new row cannot be left out of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "picture/format_table.h"
#include "tests/support/test_files.h"

namespace tonquil::test {
namespace {

std::string SourceFile(const char* path) {
  return ReadFile(std::string(TONQUIL_SOURCE_DIR "/") + path);
}

std::string SpaceSeparated(const std::vector<std::string_view>& words) {
  std::string text;
  for (const std::string_view word : words) text += (text.empty() ? "" : " ") + std::string(word);
  return text;
}

// Runs of lower-case words joined by '|' or ' ' that name both png and jpg: the lists of
// extensions, whatever the shell's syntax around them.
std::vector<std::string> ExtensionLists(const std::string& text) {
  std::vector<std::string> lists;
  const std::regex run("[a-z0-9]+(?:[| ][a-z0-9]+)+");
  for (std::sregex_iterator it(text.begin(), text.end(), run), end; it != end; ++it) {
    std::string list = it->str();
    std::replace(list.begin(), list.end(), '|', ' ');
    const std::string padded = " " + list + " ";
    if (padded.find(" png ") != std::string::npos && padded.find(" jpg ") != std::string::npos) {
      lists.push_back(list);
    }
  }
  return lists;
}

TEST(FormatLists, CompletionsOfferTheTablesExtensions) {
  // Each shell lists them for the picture argument and for --format.
  struct {
    const char* file;
    std::size_t lists;
  } const cases[] = {
      {"cli/completions/_tonquil-cli", 2},
      {"cli/completions/tonquil-cli.bash", 1},
      {"cli/completions/tonquil-cli.fish", 2},
  };
  const std::string expected = SpaceSeparated(AllExtensions());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::string> lists = ExtensionLists(SourceFile(c.file));
    EXPECT_EQ(lists.size(), c.lists);
    for (const std::string& list : lists) EXPECT_EQ(list, expected);
  }
}

TEST(FormatLists, CliPageListsTheTablesExtensions) {
  std::string page = SourceFile("cli/tonquil-cli.1");
  std::replace(page.begin(), page.end(), '\n', ' ');
  std::smatch list;
  ASSERT_TRUE(std::regex_search(page, list,
                                std::regex("chosen by its extension, case ignored: ([^.]*)\\.")));
  EXPECT_EQ(list[1].str(), ExtensionList());
}

// The window's page names the formats in capitals (JPEG for its four extensions): every name is
// an extension of the table, and every row is named.
TEST(FormatLists, WindowPageNamesEveryFormat) {
  const std::string page = SourceFile("app/tonquil.1");
  const std::size_t start = page.find("The open dialog lists");
  const std::size_t end = page.find("The format is chosen");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string sentence = page.substr(start, end - start);
  std::set<std::string> named;
  const std::regex capitals("\\b[A-Z]{3,4}\\b");
  for (std::sregex_iterator it(sentence.begin(), sentence.end(), capitals), stop; it != stop;
       ++it) {
    std::string word = it->str();
    std::transform(word.begin(), word.end(), word.begin(),
                   [](char c) { return static_cast<char>(c - 'A' + 'a'); });
    named.insert(word);
  }
  const std::vector<std::string_view> known = AllExtensions();
  for (const std::string& word : named) {
    EXPECT_NE(std::find(known.begin(), known.end(), word), known.end()) << word;
  }
  for (const FormatRow& row : FormatTable()) {
    const std::vector<std::string_view> own = ExtensionsOf(row);
    EXPECT_TRUE(std::any_of(own.begin(), own.end(), [&](std::string_view e) {
      return named.contains(std::string(e));
    })) << row.extensions;
  }
}

}  // namespace
}  // namespace tonquil::test
