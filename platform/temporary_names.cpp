#include "platform/temporary_names.h"

namespace tonquil {
namespace {

constexpr std::size_t kSuffixLength = 6;
constexpr int kMostTakenNames = 100;

// UTF-16 units of the UTF-8 sequence that starts with `lead`.
std::size_t Utf16Units(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of `text` in the units of `limits`.
std::size_t Units(std::string_view text, const NameLimits& limits) {
  if (!limits.utf16) return text.size();
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsContinuation(byte)) units += Utf16Units(byte);
  }
  return units;
}

// The longest start of `name`, whole characters only, of at most `room` units.
std::string_view CutToFit(std::string_view name, std::size_t room, const NameLimits& limits) {
  std::size_t end = 0;
  std::size_t units = 0;
  while (end < name.size()) {
    std::size_t next = end + 1;
    while (next < name.size() && IsContinuation(static_cast<unsigned char>(name[next]))) ++next;
    const std::size_t width =
        limits.utf16 ? Utf16Units(static_cast<unsigned char>(name[end])) : next - end;
    if (units + width > room) break;
    units += width;
    end = next;
  }
  return name.substr(0, end);
}

}  // namespace

TemporaryNames::TemporaryNames(const std::string& path, const NameLimits& limits) {
  const std::size_t cut = path.find_last_of(limits.separators);
  const std::size_t start = cut == std::string::npos ? 0 : cut + 1;
  const std::string_view folder = std::string_view(path).substr(0, start);
  // Two dots and the suffix must fit beside the name even when it is as long as a name may be.
  const std::string_view name =
      CutToFit(std::string_view(path).substr(start), limits.name - kSuffixLength - 2, limits);
  prefix_.append(folder).append(".").append(name).append(".");
  possible_ = Units(prefix_, limits) + kSuffixLength < limits.path;
}

std::string TemporaryNames::Next() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string candidate = prefix_;
  for (std::size_t i = 0; i < kSuffixLength; ++i) candidate += kLetters[pick(randomSource_)];
  return candidate;
}

bool UseFreeName(TemporaryNames& names, const std::function<NameUse(const std::string&)>& step) {
  for (int attempt = 0; attempt < kMostTakenNames; ++attempt) {
    const NameUse use = step(names.Next());
    if (use != NameUse::kTaken) return use == NameUse::kDone;
  }
  return false;
}

}  // namespace tonquil
