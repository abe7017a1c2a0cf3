#pragma once

#include <string>

namespace tonquil {

// UTF-8 to UTF-16 for the Win32 calls, and back. A text that is not whole UTF-8 (a name cut
// inside a character, for one) gives false: it must not turn into some other name.
bool WideFromUtf8(const std::string& utf8, std::wstring& wide);
std::string Utf8FromWide(const std::wstring& wide);

}  // namespace tonquil
