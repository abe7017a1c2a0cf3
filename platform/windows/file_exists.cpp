// Windows side of platform/file_exists.h.
#include "platform/file_exists.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace tonquil {

bool IsExistingFile(const std::string& name) {
  std::wstring wide;
  // A name that is not whole UTF-8 names no file that the output could go to.
  if (!WideFromUtf8(name, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace tonquil
