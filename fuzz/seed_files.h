#pragma once

#include <map>
#include <string>
#include <vector>

namespace tonquil::fuzz {

struct SeedFile {
  std::string name;
  std::string bytes;
};

// Small valid files of every variant each harness should start from, keyed by harness name
// ("table" and the picture extensions). Qt's writers make what they can; the rest is laid out
// byte by byte. Throws std::runtime_error when a writer fails.
std::map<std::string, std::vector<SeedFile>> MakeSeedFiles();

}  // namespace tonquil::fuzz
