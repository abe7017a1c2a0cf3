/*
 * Checks the shell completion files against the options the program's help prints. The help is
 * scanned for long options, then each shell is checked for all of them. Bash's script is sourced
 * and run with a filled COMP_WORDS so its COMPREPLY can be collected, while zsh's and fish's files
 * are only searched as text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

// Runs a shell command and returns all it printed until end of file; if popen fails the result is
// simply empty.
std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) {
    output.append(chunk, got);
  }
  pclose(pipe);
  return output;
}

std::set<std::string> OptionsOf(const std::string& text) {
  std::set<std::string> options;
  // Matches whole long options such as "--output-dir" and ignores short ones.
  const std::regex option("--[a-z][a-z-]*");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
    options.insert(it->str());
  }
  return options;
}

// What bash's completion offers for the words typed so far, the last one being completed.
std::set<std::string> BashOffers(const std::string& words) {
  // COMP_CWORD points at the last word, so that word is the one being completed; COMPREPLY is
  // printed one offer per line.
  const std::string script = "source '" TONQUIL_COMPLETIONS_DIR
                             "/tonquil-cli.bash'; COMP_WORDS=(tonquil-cli " +
                             words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _tonquil_cli; " +
                             "printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::set<std::string> offers;
  std::istringstream lines(
      Run("bash -c '" + std::regex_replace(script, std::regex("'"), "'\\''") + "' 2>&1"));
  for (std::string line; std::getline(lines, line);) offers.insert(line);
  return offers;
}

// Every option --help lists is offered by each shell's completion: bash's as it runs, zsh's and
// fish's as their files name them.
TEST(CliCompletion, EveryShellOffersEveryOptionOfTheHelp) {
  Scratch scratch;
  const CliResult help = RunCli({"--help"}, scratch);
  ASSERT_EQ(help.exitCode, 0);
  const std::set<std::string> options = OptionsOf(help.out);
  ASSERT_TRUE(options.contains("--dither") && options.contains("--levels")) << help.out;

  // Options that belong only to "table make" must not be offered at the top level; this is checked
  // at the end.
  const std::set<std::string> tableOptions = {"--font", "--levels", "--characters"};
  std::set<std::string> bash = BashOffers("--");
  // Some options in the help belong to the table subcommand, so its offers are merged before
  // comparing.
  for (const std::string& option : BashOffers("table make --")) bash.insert(option);
  const std::string zsh = ReadBytes(TONQUIL_COMPLETIONS_DIR "/_tonquil-cli");
  const std::string fish = ReadBytes(TONQUIL_COMPLETIONS_DIR "/tonquil-cli.fish");
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    EXPECT_TRUE(bash.contains(option));
    // The option must follow a quote or parenthesis and may carry "=" or "=-" before its
    // description bracket.
    EXPECT_TRUE(std::regex_search(zsh, std::regex("['\\)]" + option + "(=-?)?\\[")));
    EXPECT_NE(fish.find(" -l " + option.substr(2) + " "), std::string::npos);
  }
  // And what follows a word is what that word takes.
  EXPECT_EQ(BashOffers("table ''"), (std::set<std::string>{"check", "make"}));
  EXPECT_EQ(BashOffers("--format j"), (std::set<std::string>{"jpg", "jpeg", "jpe", "jfif"}));
  // bash hands "--dither=o" over as three words.
  EXPECT_EQ(BashOffers("--dither = o"), (std::set<std::string>{"ordered"}));
  EXPECT_EQ(BashOffers("--dither ="), (std::set<std::string>{"floyd-steinberg", "ordered"}));
  EXPECT_EQ(BashOffers("table check --"), (std::set<std::string>{"--font"}));
  for (const std::string& option : tableOptions) EXPECT_FALSE(BashOffers("--").contains(option));
}

}  // namespace
}  // namespace tonquil::test
