#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tonquil {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Each case gives what POSIX and what Windows make of one name.
template <typename T>
struct Case {
  std::string_view name;
  T posix;
  T windows;
  T expected() const { return kWindows ? windows : posix; }
};

TEST(FileNames, OwnNameFollowsTheLastSeparator) {
  const Case<std::string_view> cases[] = {
      {"photo.png", "photo.png", "photo.png"},
      {"pictures/photo.png", "photo.png", "photo.png"},
      {"/home/u/my.pictures/photo.png", "photo.png", "photo.png"},
      {"pictures\\photo.png", "pictures\\photo.png", "photo.png"},
      {"C:photo.png", "C:photo.png", "photo.png"},
      {"a/b\\c:d.png", "b\\c:d.png", "d.png"},
      {"folder/", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(OwnFileName(c.name), c.expected()) << c.name;
}

// A drive alone takes a slash: "C:a.txt" would go to the drive's current folder.
TEST(FileNames, ANameFollowsAFolderThatEndsInASeparator) {
  const Case<bool> cases[] = {
      {"out/", true, true},  {"out\\", false, true}, {"/", true, true},
      {"out", false, false}, {"C:", false, false},   {"", false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(EndsInSeparator(c.name), c.expected()) << c.name;
}

TEST(FileNames, KeysAreEqualForNamesTheSystemTakesAsOneFile) {
  const struct {
    std::string_view first, second;
    bool posix, windows;
  } cases[] = {
      {"out/a.txt", "out/a.txt", true, true},
      {"Out/A.TXT", "out/a.txt", false, true},
      {"out/a.txt", "out/b.txt", false, false},
      {"\xC3\x84.txt", "\xC3\xA4.txt", false, false},  // only ASCII letters fold
      {"a[.txt", "a{.txt", false, false},              // neighbours of the letters stay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameKey(std::string(c.first)) == FileNameKey(std::string(c.second)),
              kWindows ? c.windows : c.posix)
        << c.first << " / " << c.second;
  }
}

}  // namespace
}  // namespace tonquil
