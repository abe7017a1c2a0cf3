/*
 * Parses a conversion's command line into a CommandLine in one pass from left to right, where the
 * first bad option or value ends the parse with a usage problem; the options are then checked
 * together. Help and version return as soon as they are met. The result has pictureName set to the
 * first picture and keeps pictureNames only under --output-dir. The number readers, the output
 * names under --output-dir and the usage text are here too.
 */
#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

#include "cli/font_ink.h"
#include "convert/gray_table.h"
#include "picture/format_table.h"
#include "platform/file_names.h"

namespace tonquil {
namespace {

// A fresh CommandLine, not the one being filled, so what was parsed so far is dropped along with
// the problem.
CommandLine UsageError(std::string problem) {
  CommandLine commandLine;
  commandLine.problem = std::move(problem);
  return commandLine;
}

// A decimal number from `low` to `high`, such as 2, 0.5 or 1.25.
std::optional<double> DecimalNumber(std::string_view text, double low, double high) {
  double value = 0;
  const char* end = text.data() + text.size();
  // The first character must be a digit or '.', which refuses a sign, a space, "inf" and "nan"
  // before from_chars sees them: "-0.5" fails here.
  if (text.empty() || (text.front() != '.' && (text.front() < '0' || text.front() > '9'))) {
    return std::nullopt;
  }
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // All the text must be read: "1.5x" stops at 'x', and the fixed format stops "1e2" at 'e', so
  // both fail; a lone "." fails in from_chars.
  if (error != std::errc() || stop != end || !std::isfinite(value) || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// An option that takes a value, with the words its usage problem gives for what it needs.
struct ValueOption {
  std::string_view name;
  const char* needs;
};

// Every option that takes a value; a name not listed here, and not among the flags and --dither
// checked before the lookup, is an unknown option.
constexpr ValueOption kValueOptions[] = {
    {"--table", "a file name"},
    {"--output", "a file name"},
    {"--output-dir", "a folder name"},
    {"--format", "an extension such as png"},
    {"--width", "a whole number from 1 to 65535"},
    {"--height", "a whole number from 1 to 65535"},
    {"--jobs", "a whole number from 1 to 64"},
    {"--gamma", "a number from 0.1 to 10"},
    {"--contrast", "a number from 0 to 10"},
    {"--brightness", "a whole number from -255 to 255"},
    {"--line-end", "lf or crlf"},
    {"--to", "text, ansi, html or png"},
    {"--font", "a font file or name"},
    {"--font-size", "a whole number of pixels from 1 to 256"},
};

// Only these exact lower-case names count: "PNG" is refused.
std::optional<ArtKind> ArtKindOf(std::string_view name) {
  if (name == "text") return ArtKind::kText;
  if (name == "ansi") return ArtKind::kAnsi;
  if (name == "html") return ArtKind::kHtml;
  if (name == "png") return ArtKind::kPng;
  return std::nullopt;
}

std::optional<Dither> DitherOf(std::string_view method) {
  if (method == "floyd-steinberg") return Dither::kFloydSteinberg;
  if (method == "ordered") return Dither::kOrdered;
  return std::nullopt;
}

}  // namespace

// Text and ANSI art both go to .txt, as does any other value.
const char* ExtensionOf(ArtKind kind) {
  switch (kind) {
    case ArtKind::kHtml:
      return ".html";
    case ArtKind::kPng:
      return ".png";
    case ArtKind::kText:
    case ArtKind::kAnsi:
      break;
  }
  return ".txt";
}

std::string OutputNameIn(const std::string& directory, const std::string& pictureName,
                         ArtKind kind) {
  std::string_view name = OwnFileName(pictureName);
  const std::size_t dot = name.rfind('.');
  // The last dot ends the name unless it is its first character: "cat.tar.gz" gives "cat.tar",
  // ".hidden" stays whole.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string result = directory;
  // A '/' is added only when EndsInSeparator finds no separator at the end: "out" and "cat.png" as
  // text give "out/cat.txt".
  if (!EndsInSeparator(result)) result += '/';
  return result + std::string(name) + ExtensionOf(kind);
}

std::optional<std::int64_t> WholeNumber(std::string_view text, std::int64_t low,
                                        std::int64_t high) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  // A minus is allowed only when the range goes below zero; from_chars alone would read "-3" as a
  // width.
  const bool signOk = !text.empty() && (text.front() != '-' || low < 0);
  // digits is the text after any minus, so the digit check below refuses "+5", " 5" and "--5".
  const std::string_view digits = signOk && text.front() == '-' ? text.substr(1) : text;
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // An int64 overflow is an error from from_chars, and trailing text leaves stop short of end:
  // "12px" is refused.
  if (!signOk || digits.empty() || digits.front() < '0' || digits.front() > '9' ||
      error != std::errc() || stop != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// After '=', the rest of the argument is the value, even when empty; an empty value is then taken
// by the caller as a missing one.
std::string OptionValue(std::span<const char* const> arguments, std::size_t& i,
                        std::size_t equals) {
  if (equals != std::string_view::npos) return std::string(arguments[i] + equals + 1);
  // The next argument is consumed whatever it looks like: "--output --width 5" names the output
  // "--width" and leaves "5" as a picture.
  return i + 1 < arguments.size() ? arguments[++i] : "";
}

CommandLine ParseCommandLine(std::span<const char* const> arguments) {
  CommandLine result;
  result.action = CliAction::kConvert;
  CliOptions& options = result.options;
  // The default table name is set first; tableGiven records whether --table replaced it.
  options.tableName = kGrayTableFileName;
  // After "--", every argument is a picture name, even one that starts with '-'.
  bool optionsEnded = false;
  bool fontSizeGiven = false;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A lone "-" is a picture name (standard input), not an option; an empty argument is not an
    // option either and is refused just below.
    const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
    if (!isOption) {
      if (argument.empty()) return UsageError("the picture name is empty");
      // Picture names keep their order; a name given twice is caught only under --output-dir.
      options.pictureNames.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Help and version return at once, so later arguments, even bad ones, go unchecked; a problem
    // earlier on the line still wins.
    if (argument == "--help" || argument == "-h") {
      result.action = CliAction::kHelp;
      return result;
    }
    if (argument == "--version" || argument == "-V") {
      result.action = CliAction::kVersion;
      return result;
    }
    if (argument == "--invert") {
      options.tone.invert = true;
      continue;
    }
    if (argument == "--normalize") {
      options.tone.normalize = true;
      continue;
    }
    if (argument == "--full-size") {
      options.fullSize = true;
      continue;
    }
    if (argument == "--strict") {
      options.strict = true;
      continue;
    }
    if (argument == "--color") {
      options.colour = true;
      continue;
    }
    // name is the part before any '=', so "--width=80" and "--width 80" reach the same option; a
    // flag given a value, such as "--invert=1", is looked up here and reported unknown.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (name == "--dither") {
      // The method is optional: a next argument is taken only when it names one, so a picture
      // called "ordered" is given as ./ordered.
      std::string_view method = "floyd-steinberg";
      // "--dither=" gives an empty method, which is refused just below.
      if (equals != std::string_view::npos) {
        method = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size() && DitherOf(arguments[i + 1])) {
        method = arguments[++i];
      }
      const std::optional<Dither> dither = DitherOf(method);
      if (!dither) {
        return UsageError(
            "option '--dither' takes floyd-steinberg (the default) or ordered, not '" +
            std::string(method) + "'");
      }
      options.tone.dither = *dither;
      continue;
    }
    const auto* option = std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                                      [&](const ValueOption& o) { return o.name == name; });
    if (option == std::end(kValueOptions)) {
      return UsageError("unknown option '" + std::string(argument) + "'");
    }
    const std::string needs = "option '" + std::string(name) + "' needs " + option->needs;
    const std::string value = OptionValue(arguments, i, equals);
    // An empty value, from "--width=" or from no argument left, counts as missing.
    if (value.empty()) return UsageError(needs);
    const std::string badValue = needs + ", not '" + value + "'";
    // A repeated option keeps its last value: "--width 10 --width 20" gives 20.
    if (name == "--width" || name == "--height") {
      const std::optional<std::int64_t> side = WholeNumber(value, 1, kMaxScaledSide);
      if (!side) return UsageError(badValue);
      (name == "--width" ? options.width : options.height) = side;
    } else if (name == "--jobs") {
      const std::optional<std::int64_t> jobs = WholeNumber(value, 1, kMaxJobs);
      if (!jobs) return UsageError(badValue);
      options.jobs = static_cast<int>(*jobs);
    } else if (name == "--brightness") {
      const std::optional<std::int64_t> brightness = WholeNumber(value, -255, 255);
      if (!brightness) return UsageError(badValue);
      options.tone.brightness = static_cast<int>(*brightness);
    } else if (name == "--gamma" || name == "--contrast") {
      const bool isGamma = name == "--gamma";
      // Gamma starts at 0.1 because the usage's 1/G exponent needs G above zero; a contrast of 0
      // is allowed and flattens every gray to middle gray.
      const std::optional<double> number = DecimalNumber(value, isGamma ? 0.1 : 0.0, 10.0);
      if (!number) return UsageError(badValue);
      (isGamma ? options.tone.gamma : options.tone.contrast) = number;
    } else if (name == "--font-size") {
      const std::optional<std::int64_t> size =
          WholeNumber(value, kMinFontPixelSize, kMaxFontPixelSize);
      if (!size) return UsageError(badValue);
      options.fontSize = static_cast<int>(*size);
      // Kept apart from fontSize so that the checks below can tell a given size from none.
      fontSizeGiven = true;
    } else if (name == "--to") {
      const std::optional<ArtKind> kind = ArtKindOf(value);
      if (!kind) return UsageError(badValue);
      options.kind = *kind;
    } else if (name == "--font") {
      options.font = std::move(value);
    } else if (name == "--line-end") {
      // Only exactly "lf" or "crlf"; "LF" is refused.
      if (value != "lf" && value != "crlf") return UsageError(badValue);
      options.lineEnd = value == "lf" ? LineEnd::kLf : LineEnd::kCrLf;
    } else if (name == "--table") {
      options.tableName = std::move(value);
      options.tableGiven = true;
    } else if (name == "--format") {
      options.format = std::move(value);
    } else if (name == "--output-dir") {
      options.outputDirectory = std::move(value);
    } else {
      // The last branch is --output, the only value option of kValueOptions not handled above.
      options.outputName = std::move(value);
    }
  }

  // These checks run in this order, and the first broken rule is the one reported: with no picture
  // and "--jobs 2", it is "no picture given".
  if (options.pictureNames.empty()) return UsageError("no picture given");
  if (!options.outputDirectory && options.pictureNames.size() > 1) {
    return UsageError("more than one picture given; several need --output-dir DIR");
  }
  if (options.outputDirectory && options.outputName) {
    return UsageError("--output and --output-dir exclude each other");
  }
  // value_or(1) lets a given "--jobs 1" pass without --output-dir; any other count needs it.
  if (!options.outputDirectory && options.jobs.value_or(1) != 1) {
    return UsageError("--jobs is for several pictures with --output-dir DIR");
  }
  const bool drawn = options.kind == ArtKind::kPng || options.kind == ArtKind::kHtml;
  // Only png needs a font; html may go without one and fall back on the browser's monospace.
  if (options.kind == ArtKind::kPng && !options.font) {
    return UsageError("--to png needs --font FONT, the monospace font it draws in");
  }
  // drawn covers png and html; --font or --font-size with text or ansi is refused, naming --font
  // when both are given.
  if (!drawn && (options.font || fontSizeGiven)) {
    return UsageError(std::string(options.font ? "--font" : "--font-size") +
                      " is for --to png or --to html");
  }
  if (options.kind == ArtKind::kText && options.colour) {
    return UsageError("--color is for --to ansi, html or png; text has no colour");
  }
  // Without --output-dir, pictureNames is cleared below and this is the single picture left.
  options.pictureName = options.pictureNames.front();
  // Any "-" in the list counts, not only the first.
  const bool fromStandardInput = std::find(options.pictureNames.begin(), options.pictureNames.end(),
                                           kStandardInputName) != options.pictureNames.end();
  if (fromStandardInput && options.outputDirectory) {
    return UsageError("standard input ('-') has no name to write to under --output-dir");
  }
  if (fromStandardInput && options.tone.normalize) {
    return UsageError("--normalize reads the picture twice, so it needs a file, not '-'");
  }
  // As '-' with --output-dir was refused above, --format together with --output-dir always fails
  // here.
  if (!fromStandardInput && options.format) {
    return UsageError("--format is for standard input ('-'); a file's name gives its format");
  }
  // "-" is standard output, as for the picture; a file of that name is ./-.
  if (options.outputName == kStandardInputName) options.outputName.reset();
  if (options.outputDirectory) {
    std::set<std::string> seen;
    for (const std::string& picture : options.pictureNames) {
      const std::string output = OutputNameIn(*options.outputDirectory, picture, options.kind);
      // Outputs are compared by FileNameKey: "a.png" and "a.jpg" as text would both write
      // DIR/a.txt and are refused, as is one picture given twice.
      if (!seen.insert(FileNameKey(output)).second) {
        return UsageError("two pictures would both write '" + output + "'");
      }
    }
  } else {
    // Without --output-dir only one picture can be left here (checked above), and it is in
    // pictureName.
    options.pictureNames.clear();
  }
  return result;
}

// kMadeLevelsRange and ExtensionList() are joined into the text, so the level range and the format
// list come from their own definitions.
std::string UsageText() {
  return std::string(
             "Usage: tonquil-cli [--table FILE] [--output FILE] [--width N] [--height N]\n"
             "                   [--format EXT] PICTURE\n"
             "       tonquil-cli [options] --output-dir DIR [--jobs N] PICTURE...\n"
             "       tonquil-cli table check [--font FONT] [FILE]\n"
             "       tonquil-cli table make --font FONT [--font-size PX] [--levels N]\n"
             "                   [--characters SET] [--output FILE]\n"
             "Turns PICTURE into text art: one line per pixel row, a two-character code per "
             "pixel.\n"
             "\n"
             "  --table FILE   the gray-level table, one code per line, darkest first (default:\n"
             "                 the first of ./grayscale.txt, the user's own tonquil/grayscale.txt\n"
             "                 in the settings folder, and the one installed with the program)\n"
             "  --output FILE  where the text art goes (default, or '-': standard output); a\n"
             "                 regular file is replaced only when all the text art is written\n"
             "  --width N      convert the picture scaled to N pixels wide (1 to 65535), that is\n"
             "                 2N characters a line; alone it keeps the aspect ratio\n"
             "  --height N     convert the picture scaled to N pixels high, that is N lines;\n"
             "                 alone it keeps the aspect ratio, with --width it sets both sides\n"
             "                 (shrinking averages the pixels covered, enlarging repeats them)\n"
             "  --full-size    one code per pixel on a terminal too; without it, and without\n"
             "                 --width and --height, a wider picture is fitted to the terminal\n"
             "  --format EXT   the format of a picture read from standard input, by extension\n"
             "                 (default: told by its first bytes)\n"
             "  --line-end lf|crlf\n"
             "                 what ends each line (default: crlf, as the window writes)\n"
             "  --strict       fail on a damaged picture instead of converting what is left\n"
             "  -h, --help     show this help and exit\n"
             "  -V, --version  show the version and exit\n"
             "\n"
             "Tone, applied to each pixel's gray in this order (all off by default):\n"
             "  --normalize    stretch the picture's own darkest to lightest gray over 0 to 255\n"
             "                 (reads the picture twice, so not for '-')\n"
             "  --gamma G      gray = 255 (gray / 255)^(1/G), G from 0.1 to 10; above 1 lightens\n"
             "  --contrast C   the distance from middle gray times C, from 0 to 10\n"
             "  --brightness N add N, from -255 to 255, to the gray\n"
             "  --invert       gray = 255 - gray\n"
             "  --dither [floyd-steinberg|ordered]\n"
             "                 spread what rounding to the table's levels drops over the\n"
             "                 neighbours (Floyd-Steinberg, the default) or by an 8 x 8 pattern\n"
             "\n"
             "What the text art is written as:\n"
             "  --to text|ansi|html|png\n"
             "                 text (the default); ansi: text coloured for a terminal, each code\n"
             "                 in its pixel's colour; html: one web page; png: drawn in --font,\n"
             "                 a cell per character, black on white (not to a terminal)\n"
             "  --font FONT    the monospace font png draws in and html names (a font file, or\n"
             "                 on Linux a fontconfig name)\n"
             "  --font-size PX the font's size in pixels for png and html (1 to 256, default 16)\n"
             "  --color        html and png: each code in its pixel's colour\n"
             "\n"
             "Many pictures:\n"
             "  --output-dir DIR  write each PICTURE to DIR/NAME.txt (.html, .png as --to says),\n"
             "                    NAME its file name without the extension; a failure does not\n"
             "                    stop the others\n"
             "  --jobs N          convert N pictures at a time on N threads (1 to 64); without\n"
             "                    it, one at a time on two threads\n"
             "\n"
             "Tables:\n"
             "  table check [--font FONT] [FILE]\n"
             "                 report what a conversion makes of FILE (default: the table a\n"
             "                 conversion finds): its levels, every broken rule by line,\n"
             "                 repeated codes, bytes that are not printable ASCII and, given a\n"
             "                 font, codes out of order\n"
             "  table make --font FONT [--font-size PX] [--levels N] [--characters SET]\n"
             "             [--output FILE]\n"
             "                 measure the ink of every two-character code of SET (default:\n"
             "                 printable ASCII) in the monospace FONT (a font file, or on Linux\n"
             "                 a fontconfig name) and write a table of N levels (") +
         kMadeLevelsRange +
         ",\n"
         "                 default 16), darkest first (default: to standard output), measured\n"
         "                 at PX pixels to the em (default 64)\n"
         "\n"
         "PICTURE: " +
         ExtensionList() +
         ",\n"
         "chosen by the file's extension; '-' reads standard input.\n"
         "Exit status: 0 done, 1 failed (with many pictures: any failed), 2 wrong usage.\n";
}

}  // namespace tonquil
