// The open dialog's memory over a stand-in for the toolkit's dialog, with this system's names.
#include "ui/open_dialog_memory.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tonquil {
namespace {

TEST(OpenDialogMemory, OpensAtTheLastFileAndEmptiesTheNameAfterACancel) {
#ifdef _WIN32
  const std::string folder = "C:\\pictures\\my.pictures\\";
  const std::string root = "C:\\";
#else
  const std::string folder = "/pictures/my.pictures/";
  const std::string root = "/";
#endif
  // One use after another: where it starts, and what the person then does.
  const struct {
    std::string startFolder;
    std::string startName;
    std::optional<std::string> chosen;  // nothing: cancelled
  } uses[] = {
      {"", "", folder + "first.png"},
      {folder, folder + "first.png", folder + "missing.jpg"},
      {folder, folder + "missing.jpg", std::nullopt},
      {folder, "", std::nullopt},
      {folder, "", root + "top.png"},
      {root, root + "top.png", std::nullopt},
      {root, "", std::nullopt},
  };
  OpenDialogMemory memory;
  for (std::size_t i = 0; i < std::size(uses); ++i) {
    SCOPED_TRACE("use " + std::to_string(i + 1));
    DialogStart start{"<not shown>", "<not shown>"};
    const std::optional<std::string> chosen = memory.Use([&](const DialogStart& shown) {
      start = shown;
      return uses[i].chosen;
    });
    EXPECT_EQ(start.folder, uses[i].startFolder);
    EXPECT_EQ(start.name, uses[i].startName);
    EXPECT_EQ(chosen, uses[i].chosen);
  }
}

}  // namespace
}  // namespace tonquil
