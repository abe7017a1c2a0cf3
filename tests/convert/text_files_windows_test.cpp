// Files of the Windows file layer: names, share mode 0, error numbers and standard output.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "convert/convert_picture.h"
#include "convert/fatal_errors.h"
#include "convert/gray_table.h"

#include "convert/text_reader.h"
#include "convert/text_writer.h"
#include "platform/io_error.h"
#include "tests/support/test_files.h"

namespace tonquil {
namespace {

using test::ScratchDir;

TEST(TextFiles, NamesAreUtf8AndReachWindowsAsUtf16) {
  ScratchDir dir;
  const std::string name = dir.Path("gr\xC3\xA4y \xE2\x82\xAC \xF0\x9F\x8E\xA8.txt");
  {
    TextWriter writer(name);
    writer.Write("ab", 2);
    writer.WriteLineEnd();
    writer.Close();
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.path()) /
                                      L"gr\u00E4y \u20AC \U0001F3A8.txt"));
  EXPECT_EQ(LoadGrayTable(name).MaxLevel, 0);
}

// An output name is cut to 255 bytes, which may fall inside a character. Such a name is no
// name Windows can be given without turning it into another one (its prefix, or one with
// U+FFFD), which might be some other file: it is refused and nothing is touched.
TEST(TextFiles, ANameCutInsideACharacterIsRefusedAndTouchesNothing) {
  ScratchDir dir;
  const std::string folder = dir.path() + "/";
  const std::string text = folder + std::string(254 - folder.size(), 'a') + "\xC3\xA9tail";
  const std::string cut = OutputNameFromText(text);
  ASSERT_EQ(cut.size(), 255u);
  ASSERT_EQ(static_cast<unsigned char>(cut.back()) & 0xC0, 0xC0)
      << "the cut must split a character";
  // The prefix that a lenient conversion would give exists and must stay as it is.
  const std::string prefix = cut.substr(0, cut.size() - 1);
  test::WriteFile(prefix, "keep");

  PixelView none;
  GrayLevels levels;
  levels.MaxLevel = 0;
  levels.GrayTable[0] = {{'a', 'b'}, 2};
  try {
    TextWriter writer(cut);
    ADD_FAILURE() << "opened a cut name";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), 123);
  }
  EXPECT_THROW(ConvertPicture(none, levels, cut), OutputOpenError);
  EXPECT_EQ(test::ReadFile(prefix), "keep");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(entries, 1u);
}

// Standard output is written as it is: CR LF stays CR LF.
TEST(TextWriter, StandardOutputIsBinary) {
  ScratchDir dir;
  const std::string path = dir.Path("stdout.txt");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  {
    TextWriter writer("");
    writer.Write("a\nb", 3);
    writer.WriteLineEnd();
    writer.Close();
  }
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(file);
  EXPECT_EQ(test::ReadFile(path), "a\nb\r\n");
}

}  // namespace
}  // namespace tonquil
