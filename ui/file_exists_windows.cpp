/*
 * True when the UTF-8 name exists and is no folder; a failed attribute query counts as absent.
 */
#include <windows.h>

#include "form_handlers.h"
#include "wide_text.h"

namespace tonquil {

bool IsExistingFile(const std::string& name) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace tonquil
