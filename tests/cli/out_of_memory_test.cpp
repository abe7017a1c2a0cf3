// When the memory for a picture cannot be had, tonquil-cli says "out of memory", not that the
// format is unsupported: the same picture converts where more memory is free.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

// A black 24-bit BMP whose pixel rows are a hole in the file: no disk space, every byte readable.
void WriteSparseBmp(const fs::path& path, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
  const std::uint32_t pixelBytes = rowBytes * height;
  std::string header(54, '\0');
  const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  };
  header[0] = 'B';
  header[1] = 'M';
  put(2, 54 + pixelBytes, 4);  // file size
  put(10, 54, 4);              // where the pixels start
  put(14, 40, 4);              // BITMAPINFOHEADER
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);   // planes
  put(28, 24, 2);  // bits a pixel
  put(34, pixelBytes, 4);
  WriteBytes(path, header);
  fs::resize_file(path, 54 + std::uintmax_t{pixelBytes});
}

TEST(CliOutOfMemory, APictureLargerThanTheMemoryLeftSaysOutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs more address space than allowed";
  Scratch scratch;
  // 432 MB of file and 576 MB of pixels: within the 1 GiB picture limit, beyond the memory.
  WriteSparseBmp(scratch / "big.bmp", 12000, 12000);
  SavePicture(WorkedExamplePicture(), scratch / "small.bmp");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool fromStandardInput;
    std::string error;  // empty: converts
  };
  const Case cases[] = {
      {"a small picture under the same limit converts", {"small.bmp"}, false, ""},
      {"the bytes of standard input",
       {"--format", "bmp", "-"},
       true,
       "tonquil-cli: standard input: out of memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliSettings settings = SettingsFor(scratch);
    settings.addressSpaceLimit = rlim_t{384} << 20;
    if (c.fromStandardInput) settings.standardInput = scratch / "big.bmp";
    const CliResult result = RunCli(c.arguments, settings);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.exitCode, c.error.empty() ? 0 : 1);
    EXPECT_EQ(result.out, c.error.empty() ? kWorkedExampleText : std::string());
  }
}

}  // namespace
}  // namespace tonquil::test
