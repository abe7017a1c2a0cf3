/*
 * Reads up to count bytes with a single ReadOnce call and throws IoError with the system code and
 * file name when it fails.
 */
#include "platform/file_handle.h"

#include <limits>

#include "platform/io_error.h"

namespace tonquil {

std::size_t ReadSome(NativeFile file, char* bytes, std::size_t count, const std::string& fileName) {
  // A larger count is cut to INT32_MAX bytes, so fewer bytes than asked may come back.
  constexpr auto kLargest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  int ioCode = 0;
  const std::int64_t got =
      ReadOnce(file, bytes, static_cast<std::int64_t>(count < kLargest ? count : kLargest), ioCode);
  if (got < 0) throw IoError(ioCode, fileName);
  return static_cast<std::size_t>(got);
}

}  // namespace tonquil
