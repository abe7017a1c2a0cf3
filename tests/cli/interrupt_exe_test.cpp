// Ctrl+C while tonquil-cli.exe writes its output: wine turns SIGINT into the console's Ctrl+C
// event, as a console window would send it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

// Only the first half of the picture reaches standard input, so the program is still writing
// when Ctrl+C lands.
TEST(CliInterrupt, CtrlCWhileWritingRemovesTheTemporaryAndKeepsTheOldFile) {
  GTEST_SKIP() << "under wine64 the interrupt sent to wine's launcher once never reached "
                  "tonquil-cli.exe, which went on waiting for the rest of its input: the test "
                  "hung instead of deciding";
  Scratch scratch;
  const std::string png = PngFileBytes(NoisePicture(1000, 1000));
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  WriteBytes(scratch / "out.txt", "old");
  const auto before = scratch.Snapshot();

  FedInput input(scratch);
  CliSettings settings = SettingsFor(scratch);
  settings.standardInput = input.path();
  const pid_t child = StartCli({"--format", "png", "--output", "out.txt", "-"}, settings);
  input.Write(std::string_view(png).substr(0, png.size() / 2));
  ASSERT_TRUE(AwaitFileStartingWith(scratch, ".out.txt.")) << "no temporary file appeared";
  kill(child, SIGINT);
  const CliResult result = WaitForCli(child, settings);

  EXPECT_NE(result.exitCode, 0);
  EXPECT_EQ(scratch.Snapshot(), before);
}

}  // namespace
}  // namespace tonquil::test
