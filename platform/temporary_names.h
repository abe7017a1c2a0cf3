#pragma once

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <string_view>

namespace tonquil {

// How long names may be on a system, in its own units.
struct NameLimits {
  std::string_view separators;  // what ends a folder part of a path
  std::size_t name;             // the longest name of one file
  std::size_t path;             // the longest whole path
  bool utf16 = false;           // lengths count UTF-16 units instead of bytes
};

// Names for a temporary file beside `path`: ".NAME.XXXXXX", NAME the target's own name cut
// (never inside a character) so that the whole stays a valid name, XXXXXX six random letters.
class TemporaryNames {
 public:
  TemporaryNames(const std::string& path, const NameLimits& limits);

  // False when even a cut name would make the path too long.
  bool possible() const { return possible_; }
  // A new random candidate, UTF-8.
  std::string Next();

 private:
  std::string prefix_;  // the folder part, a dot, NAME and a dot
  bool possible_ = false;
  std::random_device randomSource_;
};

// What one system step (creating, linking) made of a candidate name.
enum class NameUse {
  kDone,    // the step is done under this name
  kTaken,   // another file has the name: the next one is tried
  kFailed,  // the step failed for another reason
};

// Hands new candidates from `names` to `step` until it is done with one or fails; true when it
// is done. Random names rarely meet by chance, so after 100 taken ones it gives up: something
// other than chance holds them.
bool UseFreeName(TemporaryNames& names, const std::function<NameUse(const std::string&)>& step);

}  // namespace tonquil
