/*
 * Checks a gray-level table in a single reading, collecting a finding for each problem line as
 * well as the verdict a conversion would give. Each line is read only as far as its code and one
 * more byte. A short line refuses the table; any other line is checked for bytes that are not
 * printable ASCII, for a code already seen and, with a font, for ink that rises above the last
 * measured code. The first refusing rule sets the verdict and later ones only add findings; a line
 * beyond the limit stops the reading.
 */
#include "cli/table_check.h"

#include <cstdio>
#include <map>
#include <optional>

#include "cli/font_ink.h"
#include "convert/fatal_errors.h"
#include "convert/gray_table.h"
#include "convert/text_reader.h"
#include "platform/io_error.h"

namespace tonquil {
namespace {

// The bytes as a C string literal would show them.
std::string Shown(const std::string& bytes) {
  // Example: the bytes a, tab and a double quote show as "a\x09\"".
  std::string shown = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      shown += '\\';
      shown += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown + "\"";
}

std::string Hex(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// What is wrong with a code's bytes, or nothing; `line` holds the code and what follows it.
std::string ByteProblem(const std::string& line, std::size_t lineNumber) {
  // A byte past the line's end reads as 0, so the byte-order-mark test needs no length checks.
  const auto at = [&](std::size_t i) {
    return i < line.size() ? static_cast<unsigned char>(line[i]) : static_cast<unsigned char>(0);
  };
  if (lineNumber == 1 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    return "the line begins with a byte-order mark, whose first two bytes are the code";
  }
  // Only the first byte that is not printable ASCII is judged, and its message is the line's one
  // byte finding.
  for (std::size_t i = 0; i < kGrayCodeLength; ++i) {
    const unsigned char byte = at(i);
    if (byte >= 0x20 && byte < 0x7F) continue;
    if (byte == 0x09) return "the code holds a tab";
    if (byte == 0x00) return "the code holds a NUL byte";
    if (byte < 0x80) return "the code holds the control byte " + Hex(byte);
    if ((byte & 0xC0) == 0x80) {
      return i == 0 ? "the code begins inside a multi-byte character (byte " + Hex(byte) + ")"
                    : "the code holds the byte " + Hex(byte) + ", which is not printable ASCII";
    }
    // The lead byte's high bits give the UTF-8 length: below 0xE0 two bytes, below 0xF0 three,
    // otherwise four.
    const std::size_t length = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // Example: 0xC3 as the code's first byte needs both code bytes, so the code is one character;
    // as its second byte it would run past the code and cut it.
    if (i + length > kGrayCodeLength) {
      return "the code cuts the multi-byte character that begins with " + Hex(byte);
    }
    return "the code is one character of two bytes, not two printable ASCII characters";
  }
  return {};
}

bool Printable(const std::string& code) {
  for (const char c : code) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  }
  return true;
}

}  // namespace

TableCheck CheckGrayTable(const std::string& fileName, FontInk* font) {
  TableCheck check;
  // Read once, so that a pipe gives its findings and its verdict from the same bytes; the
  // verdict follows LoadGrayTable's rules, the first broken one deciding.
  std::optional<TextReader> opened;
  // Only a failure to open becomes GrayTableOpenError; an IoError from a later read reaches the
  // caller unchanged.
  try {
    opened.emplace(fileName, TextReader::kDefaultBufferSize, OpenFor::kReadingShared);
  } catch (const IoError&) {
    throw GrayTableOpenError(fileName);
  }
  TextReader& reader = *opened;
  // Keeps the first verdict only, so the message is the one for the first rule a conversion would
  // break.
  const auto refuse = [&](const FatalError& error) {
    if (check.verdict.empty()) check.verdict = error.what();
  };
  std::map<std::string, std::size_t> firstLineOf;
  std::string previousCode;
  double previousInk = 0;
  std::size_t previousLine = 0;
  std::size_t lineNumber = 0;
  const auto note = [&](std::size_t line, const std::string& what) {
    check.findings.push_back(fileName + ":" + std::to_string(line) + ": " + what);
  };
  std::string line;
  while (!reader.AtEnd()) {
    // lineNumber counts every line, short ones included, so on acceptance it is also the level
    // count.
    if (++lineNumber > kMaxGrayLevels) {
      refuse(TooManyGrayLevelsError(fileName));
      note(lineNumber, std::string("a ") + std::to_string(lineNumber) +
                           "th line begins, and a table holds at most " +
                           std::to_string(kMaxGrayLevels) + " (" +
                           std::string(TooManyGrayLevelsError(fileName).what()) + ")");
      // Stops at the first excess line, so an oversized file is not read to its end.
      break;
    }
    // The code and the byte after it, to see whether the code cuts a character.
    const std::size_t length = reader.ReadLine(line, kGrayCodeLength + 1);
    if (length < kGrayCodeLength) {
      refuse(GrayTableFormatError(fileName));
      note(lineNumber, std::string("the line has ") + std::to_string(length) +
                           (length == 1 ? " byte" : " bytes") + " and a code needs " +
                           std::to_string(kGrayCodeLength) + " (" +
                           std::string(GrayTableFormatError(fileName).what()) + ")");
      // A short line has no code to judge, so it skips the byte, repeat and ink checks.
      continue;
    }
    const std::string problem = ByteProblem(line, lineNumber);
    if (!problem.empty()) note(lineNumber, problem);
    const std::string code = line.substr(0, kGrayCodeLength);
    const auto [first, isNew] = firstLineOf.emplace(code, lineNumber);
    // A repeated code is a finding only and leaves the verdict untouched.
    if (!isNew) {
      note(lineNumber,
           "the code " + Shown(code) + " repeats line " + std::to_string(first->second));
    }
    // Codes with bytes that are not printable are not measured, so the comparison that follows is
    // still against the last code that was measured.
    if (font != nullptr && Printable(code)) {
      const double ink = font->Ink({code[0], code[1]});
      // Ink should fall down the table, darkest first; previousLine 0 means no code has been
      // measured yet.
      if (previousLine != 0 && ink > previousInk) {
        char inks[64];
        std::snprintf(inks, sizeof inks, " (ink %.2f%% after %.2f%%)", 100 * ink,
                      100 * previousInk);
        note(lineNumber, "the code " + Shown(code) + " is darker than " + Shown(previousCode) +
                             " on line " + std::to_string(previousLine) + inks);
      }
      previousCode = code;
      previousInk = ink;
      previousLine = lineNumber;
    }
  }
  reader.Close();
  if (lineNumber == 0) {
    refuse(GrayTableFormatError(fileName));
    note(1, "the table holds no line (" + std::string(GrayTableFormatError(fileName).what()) + ")");
  }
  check.accepted = check.verdict.empty();
  if (check.accepted) check.levels = static_cast<int>(lineNumber);
  return check;
}

}  // namespace tonquil
