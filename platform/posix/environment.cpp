// POSIX side of platform/environment.h.
#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tonquil {

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string UserConfigFolder() {
  // A relative XDG_CONFIG_HOME is to be ignored, as the XDG base directory rules say.
  const std::optional<std::string> config = EnvironmentVariable("XDG_CONFIG_HOME");
  if (config && config->starts_with('/')) return *config;
  std::optional<std::string> home = EnvironmentVariable("HOME");
  if (!home || home->empty()) {
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr || user->pw_dir == nullptr) return std::string();
    home = user->pw_dir;
  }
  return *home + (home->ends_with('/') ? ".config" : "/.config");
}

}  // namespace tonquil
