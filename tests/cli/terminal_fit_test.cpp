// On a terminal the text art fits its width; anywhere else it keeps one code per pixel. The CLI
// runs on a real pseudo-terminal, in raw mode so that its bytes arrive as it wrote them.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

struct TerminalRun {
  int exitCode = -1;
  std::string bytes;  // what reached the terminal: standard output and standard error
};

// Runs the CLI in `scratch` with a terminal of `columns` as its standard output and error.
TerminalRun RunOnTerminal(const std::vector<std::string>& arguments, const Scratch& scratch,
                          unsigned short columns, const std::map<std::string, std::string>& set) {
  termios raw{};
  cfmakeraw(&raw);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  std::vector<std::string> store{TONQUIL_CLI_PATH};
  store.insert(store.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : store) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment{"XDG_CONFIG_HOME=" +
                                       (scratch.capture() / "no-settings").string()};
  for (const auto& [name, value] : set) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string folder = scratch.work().string();

  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, &raw, &size);
  if (child < 0) throw std::runtime_error("forkpty failed");
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  TerminalRun run;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got > 0) {
      run.bytes.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;  // EIO once the CLI has gone and closed its side
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

// A picture wider than the terminals below, wide.png, and the table beside it.
void WriteWidePictureAndTable(const Scratch& scratch) {
  QImage wide(300, 60, QImage::Format_RGB32);
  for (int x = 0; x < 300; ++x) {
    for (int y = 0; y < 60; ++y) wide.setPixel(x, y, qRgb(x % 256, y * 4, 100));
  }
  SavePicture(wide, scratch / "wide.png");
  WriteBytes(scratch / "grayscale.txt", "##\r\n++\r\n..\r\n  \r\n");
}

TEST(CliTerminalFit, AWidePictureFitsTheTerminalAndOnlyThere) {
  Scratch scratch;
  WriteWidePictureAndTable(scratch);
  SavePicture(WorkedExamplePicture(), scratch / "small.png");
  const auto piped = [&](const std::vector<std::string>& arguments) {
    const CliResult result = RunCli(arguments, scratch);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
  };

  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    unsigned short columns;
    std::map<std::string, std::string> environment;
    std::vector<std::string> sameAsPiped;
  };
  const Case cases[] = {
      // Two characters a pixel: 100 columns take 50 pixels, the height keeping the ratio.
      {"fits", {"wide.png"}, 100, {}, {"--width", "50", "wide.png"}},
      {"an odd width", {"wide.png"}, 81, {}, {"--width", "40", "wide.png"}},
      {"a smaller picture is not enlarged", {"small.png"}, 100, {}, {"small.png"}},
      {"--full-size", {"--full-size", "wide.png"}, 100, {}, {"wide.png"}},
      {"--width decides", {"--width", "70", "wide.png"}, 100, {}, {"--width", "70", "wide.png"}},
      {"--height decides", {"--height", "6", "wide.png"}, 100, {}, {"--height", "6", "wide.png"}},
      {"tone options too",
       {"--invert", "wide.png"},
       100,
       {},
       {"--invert", "--width", "50", "wide.png"}},
      // A terminal that does not tell its width: COLUMNS, or else 80.
      {"COLUMNS", {"wide.png"}, 0, {{"COLUMNS", "60"}}, {"--width", "30", "wide.png"}},
      {"80 columns", {"wide.png"}, 0, {}, {"--width", "40", "wide.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalRun run = RunOnTerminal(c.arguments, scratch, c.columns, c.environment);
    EXPECT_EQ(run.exitCode, 0) << run.bytes;
    EXPECT_EQ(run.bytes, piped(c.sameAsPiped));
  }
  // Into a file it stays one code per pixel, the terminal notwithstanding.
  const TerminalRun toFile = RunOnTerminal({"--output", "art.txt", "wide.png"}, scratch, 100, {});
  EXPECT_EQ(toFile.exitCode, 0);
  EXPECT_EQ(toFile.bytes, "");
  EXPECT_EQ(ReadBytes(scratch / "art.txt"), piped({"wide.png"}));
}

// The terminal's colours fit it as its text does; a PNG is not for a terminal, but goes to a file
// from one.
TEST(CliTerminalFit, ColoursFitTheTerminalAndAPngGoesOnlyToAFile) {
  Scratch scratch;
  WriteWidePictureAndTable(scratch);
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

  // Both told the same colours, whatever the terminal running the tests says.
  const TerminalRun ansi =
      RunOnTerminal({"--to", "ansi", "wide.png"}, scratch, 100, {{"COLORTERM", "truecolor"}});
  EXPECT_EQ(ansi.exitCode, 0) << ansi.bytes;
  CliSettings truecolour = SettingsFor(scratch);
  truecolour.environment["COLORTERM"] = "truecolor";
  const CliResult piped = RunCli({"--to", "ansi", "--width", "50", "wide.png"}, truecolour);
  ASSERT_NE(piped.out.find("\x1b[38;2;"), std::string::npos);
  EXPECT_EQ(ansi.bytes, piped.out);

  const auto before = scratch.Snapshot();
  const TerminalRun png =
      RunOnTerminal({"--to", "png", "--font", font, "wide.png"}, scratch, 100, {});
  EXPECT_EQ(png.exitCode, 2);
  EXPECT_EQ(png.bytes,
            "tonquil-cli: a PNG is not for a terminal: give --output FILE or send it to a file\n"
            "Try 'tonquil-cli --help'.\n");
  EXPECT_EQ(scratch.Snapshot(), before);
  const TerminalRun toFile = RunOnTerminal(
      {"--to", "png", "--font", font, "--output", "art.png", "wide.png"}, scratch, 100, {});
  EXPECT_EQ(toFile.exitCode, 0) << toFile.bytes;
  EXPECT_EQ(ReadBytes(scratch / "art.png").substr(0, 4), "\x89PNG");
}

}  // namespace
}  // namespace tonquil::test
