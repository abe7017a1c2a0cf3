#pragma once

#include <string>

namespace tonquil {

// The program file's name without folder and last extension: the caption of every box.
std::string ApplicationTitle();
std::string ApplicationTitleFromPath(const std::string& programPath);

// The text of the general error report for an error's message: the message with a full stop,
// a blank line and the two sentences, lines separated by carriage returns.
std::string ComposeErrorReport(const std::string& message);

}  // namespace tonquil
