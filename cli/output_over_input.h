#pragma once

#include <optional>
#include <span>
#include <string>

namespace tonquil {

// A file the run reads, and what it is to the user ("the table", "the picture", "the font").
struct ReadFile {
  std::string role;
  std::string name;
};

// No output may replace what the run reads: its text would be lost, and a replaced table still
// reads as a table, so every later run would use the text art silently. Compares the files the
// names lead to, links followed, so another name of the same file is caught too. Names that lead
// to no file yet (a new output, "-" for standard input) match nothing.
//
// Returns the complaint for the first output that is one of `inputs`, "OUTPUT: is the same file
// as the picture p.png; ...", or none.
std::optional<std::string> OutputOverInput(std::span<const std::string> outputs,
                                           std::span<const ReadFile> inputs);

}  // namespace tonquil
