#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/text_writer.h"
#include "convert/tone.h"

namespace tonquil {

// What the text art is written as: text, text coloured for a terminal, a web page, or drawn in a
// font as a PNG.
enum class ArtKind { kText, kAnsi, kHtml, kPng };

// The size a font is drawn at unless --font-size says otherwise.
inline constexpr int kDefaultFontSize = 16;

struct CliOptions {
  std::string tableName;
  bool tableGiven = false;  // by --table; otherwise the table is looked for (cli/table_search.h)
  std::optional<std::string> outputName;  // none: standard output
  std::string pictureName;                // "-": standard input
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::string> format;  // the extension that names the format of standard input
  ToneSettings tone;
  bool fullSize = false;  // one code per pixel on a terminal too
  // On a terminal without --width or --height: the width in pixels that fits it, set by RunCli.
  std::optional<std::int64_t> fitWidth;
  bool strict = false;  // a damaged picture fails instead of converting with a warning
  LineEnd lineEnd = LineEnd::kCrLf;
  // Several pictures, each to its own file in this folder, `jobs` at a time and on as many
  // threads; without `jobs`, one at a time on two threads.
  std::optional<std::string> outputDirectory;
  std::vector<std::string> pictureNames;  // with outputDirectory; pictureName is the first
  std::optional<int> jobs;
  ArtKind kind = ArtKind::kText;
  std::optional<std::string> font;  // --font: a font file or a fontconfig name
  int fontSize = kDefaultFontSize;  // --font-size, in pixels to the em
  bool colour = false;              // --color: each code in its pixel's colour
};

// The largest --width or --height, the largest side a JPEG may have.
inline constexpr std::int64_t kMaxScaledSide = 65535;
inline constexpr int kMaxJobs = 64;
// How many levels `table make` may measure, as help, manual and completions give it.
inline constexpr int kMinMadeLevels = 1;
inline constexpr int kMaxMadeLevels = 256;
inline constexpr const char* kMadeLevelsRange = "1 to 256";

inline constexpr const char* kStandardInputName = "-";

enum class CliAction { kConvert, kHelp, kVersion, kUsageError };

struct CommandLine {
  CliAction action = CliAction::kUsageError;
  CliOptions options;
  std::string problem;  // what is wrong, for kUsageError
};

// Reads `tonquil-cli [--table FILE] [--output FILE] [--width N] [--height N] [--format EXT]
// [tone options] PICTURE` or `... --output-dir DIR [--jobs N] PICTURE...` (arguments after the
// program name). Options take their value as the next argument or after '='; "--" ends the
// options. `--dither` takes a method only as `--dither=METHOD` or as a next argument that is one
// of the method names. Whether EXT names a known format is left to the caller.
CommandLine ParseCommandLine(std::span<const char* const> arguments);

// The value of the option arguments[i], given as --name=VALUE (`equals` is where its '=' stands)
// or as the next argument, which `i` then moves to. Empty when it has none.
std::string OptionValue(std::span<const char* const> arguments, std::size_t& i, std::size_t equals);

// An option's whole number from `low` to `high`: digits only, with a minus sign where `low` is
// negative. Empty when the text is anything else.
std::optional<std::int64_t> WholeNumber(std::string_view text, std::int64_t low, std::int64_t high);

// The extension of the files the kind writes under --output-dir: ".txt", ".html" or ".png".
const char* ExtensionOf(ArtKind kind);

// Where a picture's text art goes under --output-dir: DIR/NAME.txt (or the kind's extension),
// NAME being the picture's file name without its extension.
std::string OutputNameIn(const std::string& directory, const std::string& pictureName,
                         ArtKind kind);

std::string UsageText();

// The line that follows a usage error's own.
inline constexpr const char* kTryHelp = "Try 'tonquil-cli --help'.\n";

}  // namespace tonquil
