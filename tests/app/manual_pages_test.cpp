#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "convert/fatal_errors.h"
#include "picture/load_picture.h"
#include "platform/io_error.h"
#include "tests/support/test_files.h"
#include "ui/report_error.h"

namespace tonquil::test {
namespace {

// The page's text with roff's escaped hyphens as plain ones.
std::string PageText(const char* path) {
  std::string text = ReadFile(path);
  for (std::size_t at = 0; (at = text.find("\\-", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}

// Standard output and standard error of a shell command.
std::string RunShell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return "<popen failed>";
  char chunk[4096];
  while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe))
    output.append(chunk, got);
  pclose(pipe);
  return output;
}

// The texts either program may show or print, exactly as they do.
std::vector<std::string> SharedMessages() {
  std::vector<std::string> messages = {
      GrayTableOpenError("").what(), TooManyGrayLevelsError("").what(),
      GrayTableFormatError("").what(), OutputOpenError("").what(), PictureLoadError().what()};
  for (const int code : {2, 3, 4, 5, 6, 100, 101, 102, 103, 105, 106}) {
    messages.push_back(IoErrorMessage(code));
  }
  // An unknown code's text ends in its number, which the pages leave open.
  const std::string unknown = IoErrorMessage(7);
  messages.push_back(unknown.substr(0, unknown.rfind(' ') + 1));
  return messages;
}

TEST(ManualPages, GiveEveryMessageExactly) {
  struct Page {
    const char* path;
    std::vector<std::string> messages;
  };
  std::vector<std::string> windowMessages = SharedMessages();
  windowMessages.insert(windowMessages.end(), {"No image loaded", "Overwrite the exsiting file?",
                                               "Converted successfully"});
  // The error report's sentences, one a line.
  const std::string report = ComposeErrorReport("x");
  for (std::size_t start = report.find("\r\r") + 2; start < report.size();) {
    const std::size_t end = std::min(report.find('\r', start), report.size());
    windowMessages.push_back(report.substr(start, end - start));
    start = end + 1;
  }
  const Page pages[] = {{TONQUIL_WINDOW_PAGE, windowMessages},
                        {TONQUIL_CLI_PAGE, SharedMessages()}};
  for (const Page& page : pages) {
    SCOPED_TRACE(page.path);
    const std::string text = PageText(page.path);
    for (const std::string& message : page.messages) {
      EXPECT_NE(text.find(message), std::string::npos) << message;
    }
  }
}

// Every option that --help offers has its own entry on the page, and so do those of the usage.
TEST(ManualPages, CliPageDescribesEveryOption) {
  const std::string help = RunShell("'" TONQUIL_CLI_PATH "' --help");
  std::set<std::string> options = {"--table", "--output", "--width", "--height", "--format"};
  const std::regex option("--[a-z][a-z-]*");
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
    options.insert(it->str());
  }
  ASSERT_TRUE(options.contains("--help")) << help;
  const std::string text = PageText(TONQUIL_CLI_PAGE);
  for (const std::string& name : options) {
    const std::regex entry("\\n\\.TP\\n\\.BI? " + name + "( |\\n)");
    const std::regex tagged("\\n\\.TQ\\n\\.BI? " + name + "( |\\n)");
    EXPECT_TRUE(std::regex_search(text, entry) || std::regex_search(text, tagged)) << name;
  }
}

TEST(ManualPages, RenderWithoutWarnings) {
  for (const char* page : {TONQUIL_WINDOW_PAGE, TONQUIL_CLI_PAGE}) {
    const std::string warnings = RunShell(
        std::string("MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l '") + page + "' > /dev/null");
    EXPECT_EQ(warnings, "") << page;
  }
}

}  // namespace
}  // namespace tonquil::test
