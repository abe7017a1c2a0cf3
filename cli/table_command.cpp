/*
 * Parses and runs the two table subcommands. ParseTableCommand takes the first word as check or
 * make and leaves the rest to ParseTableOptions, which returns the first problem it meets instead
 * of throwing. CheckTable takes the named table or searches for one, runs CheckGrayTable with an
 * optional font, and prints the findings followed by a one-line summary. MakeTable measures every
 * two-character code built from the chosen characters with the font, picks evenly spaced levels
 * and writes the table to standard output or to --output.
 */
#include "cli/table_command.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "cli/atomic_output.h"
#include "cli/cli_failure.h"
#include "cli/font_ink.h"
#include "cli/options.h"
#include "cli/output_over_input.h"
#include "cli/table_check.h"
#include "cli/table_maker.h"
#include "cli/table_search.h"
#include "convert/text_writer.h"

namespace tonquil {
namespace {

// Fills `options` from the arguments after "table check" or "table make"; returns the problem.
std::optional<std::string> ParseTableOptions(std::span<const char* const> arguments,
                                             TableCommand& options) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A bare "-", an empty argument and everything after "--" count as names, not options; make
    // refuses any name, and check takes only one.
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      if (options.make) return "table make takes no file; --output FILE names its output";
      if (options.tableName) return "table check takes one table";
      if (argument.empty()) return "the table name is empty";
      options.tableName = argument;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    // --font is the only option check accepts; the others belong to make alone.
    const bool known =
        name == "--font" || (options.make && (name == "--levels" || name == "--characters" ||
                                              name == "--output" || name == "--font-size"));
    if (!known)
      return "unknown option '" + std::string(argument) + "' for table " +
             (options.make ? "make" : "check");
    // The message is built before the value is read, so a missing value and a bad one share it.
    const std::string needs =
        "option '" + std::string(name) + "' needs " +
        (name == "--font"     ? "a font file or name"
         : name == "--levels" ? std::string("a whole number from ") + kMadeLevelsRange
         : name == "--output" ? "a file name"
         : name == "--font-size"
             ? "a whole number of pixels from " + std::to_string(kMinFontPixelSize) + " to " +
                   std::to_string(kMaxFontPixelSize)
             : "printable ASCII characters");
    const std::string value = OptionValue(arguments, i, equals);
    if (value.empty()) return needs;
    if (name == "--font") {
      options.font = value;
    } else if (name == "--output") {
      // --output shares tableName with check's FILE; when an option is repeated, its last value is
      // kept.
      options.tableName = value;
    } else if (name == "--font-size") {
      const std::optional<std::int64_t> size =
          WholeNumber(value, kMinFontPixelSize, kMaxFontPixelSize);
      if (!size) return needs + ", not '" + value + "'";
      options.fontSize = static_cast<int>(*size);
    } else if (name == "--levels") {
      const std::optional<std::int64_t> levels = WholeNumber(value, kMinMadeLevels, kMaxMadeLevels);
      if (!levels) return needs + ", not '" + value + "'";
      options.levels = static_cast<int>(*levels);
    } else {
      // Each byte must be printable ASCII because each byte of a code is drawn alone; repeated
      // characters pass here and are merged in MakeTable.
      for (const char c : value) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
          return needs + " (a code is two bytes, each drawn alone)";
        }
      }
      options.characters = value;
    }
  }
  // Checked after the loop, so --font may appear anywhere on the line.
  if (options.make && !options.font) return "table make needs --font FONT";
  return std::nullopt;
}

}  // namespace

TableCommand ParseTableCommand(std::span<const char* const> arguments) {
  TableCommand command;
  if (arguments.empty()) {
    command.problem = "table needs check or make";
    return command;
  }
  const std::string_view name = arguments.front();
  if (name != "check" && name != "make") {
    command.problem = "table needs check or make, not '" + std::string(name) + "'";
    return command;
  }
  command.make = name == "make";
  // The subcommand word is skipped, so the options see only what follows it.
  command.problem = ParseTableOptions(arguments.subspan(1), command);
  return command;
}

int CheckTable(const TableCommand& options, CliPlatform& platform) {
  // Without FILE, the table a conversion would find.
  std::optional<std::string> found = options.tableName;
  // Without a named file, the same search a conversion makes decides which table is checked.
  if (!found) found = FindTable();
  if (!found) return Fail(platform, std::string(), NoTableText());
  const std::string fileName = *found;
  std::optional<FontInk> font;
  if (options.font) font.emplace(*options.font);
  const TableCheck check = CheckGrayTable(fileName, font ? &*font : nullptr);
  std::string report;
  for (const std::string& finding : check.findings) report += finding + "\n";
  report += fileName + (check.accepted ? ": " + std::to_string(check.levels) +
                                             (check.levels == 1 ? " level" : " levels") +
                                             "; a conversion accepts it\n"
                                       : ": a conversion refuses it: " + check.verdict + "\n");
  if (!platform.WriteOutput(report))
    return Fail(platform, std::string(), "cannot write the report");
  // A refused table exits with kFailed even though its report was written.
  return check.accepted ? 0 : kFailed;
}

int MakeTable(const TableCommand& options, CliPlatform& platform) {
  std::string characters = options.characters;
  if (characters.empty()) {
    // The default set is the 95 printable ASCII characters from 0x20 to 0x7E, which give 9025
    // codes.
    for (char c = 0x20; c < 0x7F; ++c) characters += c;
  }
  // Sorting and merging repeats turns "aab" into "ab", which gives 2 * 2 = 4 codes for the levels
  // check that follows.
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
  const std::size_t codes = characters.size() * characters.size();
  if (codes < static_cast<std::size_t>(options.levels)) {
    return WrongUsage(platform, "the characters give " + std::to_string(codes) +
                                    " codes, fewer than the " + std::to_string(options.levels) +
                                    " levels asked for");
  }
  std::vector<MeasuredCode> candidates;
  FontInk font(*options.font, options.fontSize);
  if (options.tableName) {
    const ReadFile fontFile{"the font", font.fileName()};
    // Runs before any code is measured, and refuses an --output that names the font's own file.
    if (const auto problem = OutputOverInput({&*options.tableName, 1}, {&fontFile, 1})) {
      platform.WriteError("tonquil-cli: " + *problem + "\n");
      return kWrongUsage;
    }
  }
  // Every ordered pair is a candidate, so "ab" gives aa, ab, ba and bb.
  for (const char first : characters) {
    for (const char second : characters) {
      const std::array<char, 2> code{first, second};
      candidates.push_back({code, font.Ink(code)});
    }
  }
  const std::string text = GrayTableText(PickEvenLevels(candidates, options.levels));
  if (!options.tableName) {
    return platform.WriteOutput(text) ? 0 : Fail(platform, std::string(), "cannot write the table");
  }
  // A failure here reaches the caller's catch, which names the file.
  WriteOutputFile(*options.tableName, [&](NativeFile file) {
    TextWriter output(file);
    output.Write(text.data(), text.size());
    output.Close();
  });
  return 0;
}

}  // namespace tonquil
