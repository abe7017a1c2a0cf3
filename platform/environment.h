#pragma once

#include <optional>
#include <string>

namespace tonquil {

// The value of an environment variable, UTF-8; none when it is not set.
std::optional<std::string> EnvironmentVariable(const char* name);

// The folder that holds the user's own settings, UTF-8: $XDG_CONFIG_HOME (when it is an absolute
// path) or ~/.config on Linux, %APPDATA% on Windows; empty when the system gives none.
std::string UserConfigFolder();

}  // namespace tonquil
