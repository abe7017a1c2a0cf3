// Windows side of platform/file_names.h.
#include "platform/file_names.h"

namespace tonquil {

std::string_view PathSeparators() { return "\\/:"; }

bool EndsInSeparator(std::string_view folder) {
  return folder.ends_with('\\') || folder.ends_with('/');
}

// Only ASCII letters fold; names that differ in the case of other letters count as two.
std::string FileNameKey(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace tonquil
