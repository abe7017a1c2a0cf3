// Ctrl+C while tonquil-cli.exe writes its output: wine turns SIGINT into the console's Ctrl+C
// event, as a console window would send it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "cli_harness.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

bool HasTemporary(const Scratch& scratch) {
  for (const auto& entry : fs::directory_iterator(scratch.work())) {
    if (entry.path().filename().string().starts_with(".out.txt.")) return true;
  }
  return false;
}

TEST(CliInterrupt, CtrlCWhileWritingRemovesTheTemporaryAndKeepsTheOldFile) {
  Scratch scratch;
  QImage picture(6000, 4000, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) row[x] = qRgb(x % 256, y % 256, (x + y) % 256);
  }
  SavePicture(picture, scratch / "big.bmp");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  WriteBytes(scratch / "out.txt", "old");

  const CliSettings settings = SettingsFor(scratch);
  const pid_t child = StartCli({"--output", "out.txt", "big.bmp"}, settings);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    seen = HasTemporary(scratch);
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(seen) << "the temporary file never appeared";
  kill(child, SIGINT);
  const CliResult result = WaitForCli(child, settings);

  EXPECT_NE(result.exitCode, 0);
  EXPECT_FALSE(HasTemporary(scratch));
  EXPECT_EQ(ReadBytes(scratch / "out.txt"), "old");
}

}  // namespace
}  // namespace tonquil::test
