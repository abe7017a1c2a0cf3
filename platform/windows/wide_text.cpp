// Windows side of platform/wide_text.h.
#include "platform/wide_text.h"

#include <windows.h>

#include <climits>

namespace tonquil {

// Empty input succeeds with an empty result. The call returns false for input longer than INT_MAX
// bytes, or, through MB_ERR_INVALID_CHARS, for any invalid UTF-8 sequence.
bool WideFromUtf8(const std::string& utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  if (utf8.size() > INT_MAX) return false;
  const int length = static_cast<int>(utf8.size());
  // The first call, with no buffer, only counts the UTF-16 units needed; the second call must
  // write exactly that many.
  const int needed =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  wide.resize(static_cast<std::size_t>(needed));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(),
                             needed) == needed;
}

std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty() || wide.size() > INT_MAX) return std::string();
  const int length = static_cast<int>(wide.size());
  // A lone surrogate becomes U+FFFD: Windows allows such names, UTF-8 cannot spell them.
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  // A failed count leaves the result empty, as empty or over-long input does.
  std::string utf8(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
  if (needed > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), needed, nullptr, nullptr);
  }
  return utf8;
}

}  // namespace tonquil
