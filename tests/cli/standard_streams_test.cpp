#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

constexpr int kStdin = 1, kStdout = 2, kStderr = 4;

void SetUpWorkedExample(const Scratch& scratch) {
  SavePicture(WorkedExamplePicture(), scratch / "p.png");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
}

// Started with some of its standard descriptors closed, the CLI still writes its text art where
// it should, and text art for a closed standard output fails as a write.
TEST(CliStandardStreams, ClosedOnesNeitherSwallowNorMisdirectTheTextArt) {
  struct Case {
    const char* name;
    int closed;
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
    std::string outputFile;  // expected content of out.txt, which exists beforehand
  };
  const std::string old = "old art\r\n";
  const Case cases[] = {
      {"standard output closed",
       kStdout,
       {"p.png"},
       1,
       "",
       "tonquil-cli: standard output: Closed\n",
       old},
      {"standard output closed, --output",
       kStdout,
       {"--output", "out.txt", "p.png"},
       0,
       "",
       "",
       kWorkedExampleText},
      {"input and error closed", kStdin | kStderr, {"p.png"}, 0, kWorkedExampleText, "", old},
      {"all closed, --output",
       kStdin | kStdout | kStderr,
       {"--output", "out.txt", "p.png"},
       0,
       "",
       "",
       kWorkedExampleText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    SetUpWorkedExample(scratch);
    WriteBytes(scratch / "out.txt", old);
    CliSettings settings = SettingsFor(scratch);
    settings.closedStandardDescriptors = c.closed;
    const CliResult result = RunCli(c.arguments, settings);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(ReadBytes(scratch / "out.txt"), c.outputFile);
  }
}

// The CLI is caught while it writes into a FIFO that the test holds open but does not read yet.
TEST(CliStandardStreams, NoFileOfOursTakesTheNumberOfAClosedOne) {
  Scratch scratch;
  QImage picture(200, 200, QImage::Format_RGB32);  // 80,400 bytes of text art: more than a pipe
  picture.fill(qRgb(90, 90, 90));                  // holds, so the CLI waits in write()
  SavePicture(picture, scratch / "big.png");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  const fs::path fifo = scratch / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  CliSettings settings = SettingsFor(scratch);
  settings.closedStandardDescriptors = kStdin | kStdout | kStderr;
  const pid_t child = StartCli({"--output", "pipe", "big.png"}, settings);

  const fs::path fds = fs::path("/proc") / std::to_string(child) / "fd";
  int fifoNumber = -1;
  for (int attempt = 0; attempt < 1000 && fifoNumber < 0; ++attempt) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(fds, ignored)) {
      // The link's mode tells the write end from the read end the child has until its exec.
      const bool writes = (fs::symlink_status(entry.path(), ignored).permissions() &
                           fs::perms::owner_write) != fs::perms::none;
      if (writes && fs::read_symlink(entry.path(), ignored) == fifo) {
        fifoNumber = std::stoi(entry.path().filename().string());
      }
    }
    if (fifoNumber < 0) usleep(10000);
  }

  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  std::string art;
  char block[65536];
  for (ssize_t n; (n = read(reader, block, sizeof block)) != 0;) {
    if (n > 0) art.append(block, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  close(reader);
  const CliResult result = WaitForCli(child, settings);

  EXPECT_GE(fifoNumber, 3);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(art.size(), 200u * 402u);
}

// A reader that has gone is said as such, not as a full disk, when SIGPIPE is ignored (as
// Python's subprocess leaves it); the text art is larger than a pipe holds.
TEST(CliStandardStreams, AReaderThatHasGoneIsSaid) {
  Scratch scratch;
  QImage picture(200, 200, QImage::Format_RGB32);
  picture.fill(qRgb(90, 90, 90));
  SavePicture(picture, scratch / "big.png");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  const std::string errPath = (scratch.capture() / "stderr").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(ends[1], 1) < 0 || dup2(err, 2) < 0 || chdir(scratch.work().c_str()) != 0) {
      _exit(127);
    }
    signal(SIGPIPE, SIG_IGN);
    execl(TONQUIL_CLI_PATH, TONQUIL_CLI_PATH, "big.png", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadBytes(errPath),
            "tonquil-cli: standard output: Nobody reads it any more (broken pipe)\n");
}

}  // namespace
}  // namespace tonquil::test
