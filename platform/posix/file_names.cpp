// POSIX side of platform/file_names.h.
#include "platform/file_names.h"

namespace tonquil {

std::string_view PathSeparators() { return "/"; }

bool EndsInSeparator(std::string_view folder) { return folder.ends_with('/'); }

std::string FileNameKey(std::string name) { return name; }

}  // namespace tonquil
