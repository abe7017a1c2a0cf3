/*
 * Derives the window caption from the program path and builds the text of the general error
 * report.
 */
#include "convert/error_report.h"

#include "platform/program_path.h"

namespace tonquil {

std::string ApplicationTitleFromPath(const std::string& programPath) {
  // Cuts after the last slash, backslash or colon, then drops everything from the last dot:
  // C:\tools\tonquil.exe gives tonquil, and a.b.exe gives a.b.
  const auto cut = programPath.find_last_of("\\/:");
  std::string name = cut == std::string::npos ? programPath : programPath.substr(cut + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string ApplicationTitle() {
  const std::string path = ProgramPath();
  return path.empty() ? "tonquil" : ApplicationTitleFromPath(path);
}

std::string ComposeErrorReport(const std::string& message) {
  std::string text = message;
  // A message already ending in a full stop gets no second one.
  if (!text.empty() && text.back() != '.') text += '.';
  return text +
         "\r\rPress Ok to ignore and risk data corruption.\rPress Cancel to kill the program.";
}

}  // namespace tonquil
