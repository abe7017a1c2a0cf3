// Windows side of platform/environment.h.
#include "platform/environment.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace tonquil {

std::optional<std::string> EnvironmentVariable(const char* name) {
  std::wstring wideName;
  if (!WideFromUtf8(name, wideName)) return std::nullopt;
  std::wstring value(256, L'\0');
  for (;;) {
    // A length of 0 means either no such variable or an empty value. Only a last error cleared
    // beforehand tells the two apart; any other error gives an empty string.
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // Too small: the length asked for counts the terminating null.
    if (length < value.size()) {
      value.resize(length);
      return Utf8FromWide(value);
    }
    // Here `length` is the room needed, terminator included. The next pass succeeds with `length -
    // 1`, or grows again if the value grew between the calls.
    value.resize(length);
  }
}

std::string UserConfigFolder() { return EnvironmentVariable("APPDATA").value_or(std::string()); }

}  // namespace tonquil
