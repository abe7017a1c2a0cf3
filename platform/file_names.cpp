/*
 * Cuts a path after its last separator; with none the whole path stays, and "a/" gives an empty
 * name.
 */
#include "platform/file_names.h"

namespace tonquil {

std::string_view OwnFileName(std::string_view path) {
  const std::size_t separator = path.find_last_of(PathSeparators());
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace tonquil
