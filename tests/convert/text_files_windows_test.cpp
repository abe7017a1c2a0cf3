// Files of the Windows file layer: names, share mode 0, error numbers and standard output.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "io_error.h"
#include "test_files.h"
#include "text_reader.h"
#include "text_writer.h"

namespace tonquil {
namespace {

using test::ScratchDir;

TEST(TextReader, OpenFailuresCarryTheirWindowsCodes) {
  ScratchDir dir;
  const struct {
    std::string path;
    int code;
  } cases[] = {
      {dir.Path("missing"), 2},
      {dir.Path("no-such-folder/x"), 3},
      {dir.path(), 5},
      {"", 3},
  };
  for (const auto& c : cases) {
    try {
      TextReader reader(c.path);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), c.code) << c.path;
    }
  }
}

}  // namespace
}  // namespace tonquil
