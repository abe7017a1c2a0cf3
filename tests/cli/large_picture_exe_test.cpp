// Large pictures through tonquil-cli.exe. An icon file is read whole and its image decoded whole:
// one at the picture limit needs 2.03 GiB at once, which the 32-bit program has only because it
// is large-address-aware (4 GiB on 64-bit Windows; without the flag, 2 GiB, and it fails). A
// JPEG is decoded in strips, so the largest converts in a few MiB on either build.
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
#include "tests/support/jpeg_encoder.h"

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

// An ICO of one 32-bit BMP image of `width` x `height`, every byte of its pixels and mask zero
// (opaque black), as a sparse file: no disk space, every byte readable.
void WriteBlackIcon(const fs::path& path, std::uint32_t width, std::uint32_t height) {
  const std::uint64_t pixelBytes = std::uint64_t{width} * 4 * height;
  const std::uint64_t maskBytes = std::uint64_t{(width + 31) / 32 * 4} * height;
  const std::uint64_t imageBytes = 40 + pixelBytes + maskBytes;
  std::string header;
  const auto put = [&](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(0, 2);  // ICONDIR
  put(1, 2);
  put(1, 2);
  put(0, 4);  // the entry: 0 x 0 stands for 256, its BMP header gives the size
  put(1, 2);
  put(32, 2);
  put(imageBytes, 4);
  put(22, 4);
  put(40, 4);  // BITMAPINFOHEADER, its height twice the image's: rows, then mask
  put(width, 4);
  put(2 * height, 4);
  put(1, 2);
  put(32, 2);
  put(0, 4);
  put(pixelBytes + maskBytes, 4);
  put(0, 16);
  WriteBytes(path, header);
  fs::resize_file(path, 22 + imageBytes);
}

void ExpectBlackArt(const CliResult& result, const Received& art, int width, int height) {
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  const std::uint64_t lineLength = 2 * static_cast<std::uint64_t>(width) + 2;
  EXPECT_EQ(art.bytes, lineLength * static_cast<std::uint64_t>(height));
  std::string black;
  for (int x = 0; x < width; ++x) black += "##";
  EXPECT_EQ(art.firstLine, black + "\r\n");
}

TEST(CliLargePictures, AnIconAtThePictureLimitNeedsMoreThanTwoGibibytes) {
  constexpr int kWidth = 16384;
  constexpr int kHeight = 16383;  // 1 GiB of pixels less one row
  Scratch scratch;
  WriteBlackIcon(scratch / "large.ico", kWidth, kHeight);
  ASSERT_GT(fs::file_size(scratch / "large.ico") + std::uint64_t{kWidth} * 4 * kHeight,
            std::uint64_t{2} << 30);
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  const fs::path fifo = scratch.capture() / "art";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto received = std::async(std::launch::async, ReadAll, fifo, 2 * std::size_t{kWidth} + 2);
  CliSettings settings = SettingsFor(scratch);
  settings.standardOutput = fifo.string();
  const CliResult result = RunCli({"large.ico"}, settings);
  ExpectBlackArt(result, received.get(), kWidth, kHeight);
}

TEST(CliLargePictures, LargeJpegsConvertInStrips) {
  for (const int side : {16000}) {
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

    ExpectBlackArt(result, art, side, side);
  }
}

}  // namespace
}  // namespace tonquil::test
