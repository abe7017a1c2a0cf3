/*
 * Takes the program's title on Windows from the module path: the wide buffer grows until the whole
 * path fits, then the path is converted to UTF-8 for ApplicationTitleFromPath.
 */
#include <windows.h>

#include <string>

#include "error_report.h"

namespace tonquil {

std::string ApplicationTitle() {
  // The path can be longer than MAX_PATH; a full buffer means it was cut.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "tonquil";
    // A length below the buffer size means the path fit. An equal length means it was cut, so the
    // buffer doubles: 260, 520, 1040 and so on.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // The first call only measures the UTF-8 size, and the second fills a string of exactly that
  // size.
  const int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), utf8.data(), size,
                      nullptr, nullptr);
  return ApplicationTitleFromPath(utf8);
}

}  // namespace tonquil
