// Large JPEGs through tonquil-cli.exe: the 32-bit program converts them too, in its 4 GiB of
// address space (it is large-address-aware; with 2 GiB a 12000 x 12000 one fails).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h uses size_t and FILE without declaring them.
#include <cstddef>
#include <cstdio>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/support/gray_jpeg.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

struct Received {
  std::uint64_t bytes = 0;
  std::string firstLine;
};

// Everything the program writes to the FIFO, counted, its first line kept.
Received ReadAll(const fs::path& fifo, std::size_t lineLength) {
  Received received;
  const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return received;
  std::vector<char> block(1 << 20);
  for (ssize_t got; (got = read(fd, block.data(), block.size())) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const std::size_t want = lineLength - std::min(lineLength, received.firstLine.size());
    received.firstLine.append(block.data(), std::min(want, static_cast<std::size_t>(got)));
    received.bytes += static_cast<std::uint64_t>(got);
  }
  close(fd);
  return received;
}

TEST(CliLargePictures, LargeJpegsConvertWhole) {
  for (const int side : {12000, 16000}) {
    SCOPED_TRACE(side);
    Scratch scratch;
    WriteGrayJpeg(scratch / "large.jpg", side, [](int) { return std::uint8_t{0}; });
    WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
    const fs::path fifo = scratch.capture() / "art";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::size_t lineLength = 2 * static_cast<std::size_t>(side) + 2;
    auto received = std::async(std::launch::async, ReadAll, fifo, lineLength);

    CliSettings settings = SettingsFor(scratch);
    settings.standardOutput = fifo.string();
    const CliResult result = RunCli({"large.jpg"}, settings);
    const Received art = received.get();

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(art.bytes, lineLength * static_cast<std::uint64_t>(side));
    std::string black;
    for (int x = 0; x < side; ++x) black += "##";
    EXPECT_EQ(art.firstLine, black + "\r\n");
  }
}

}  // namespace
}  // namespace tonquil::test
