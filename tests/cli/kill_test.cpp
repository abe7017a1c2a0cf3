// tonquil-cli ended at random moments while it replaces files: by every signal whose default ends
// a process and by SIGKILL on Linux; under wine by a kill of the process, Ctrl+C and
// TerminateProcess. Whatever the moment, no temporary file stays and every old file is either as
// it was or the whole new text art. The delays are random; the seed is printed, and
// TONQUIL_KILL_SEED replays it.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/support/mount_namespace.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How one run is ended: a signal sent to the process, or (Windows, signal 0) a helper program that
// starts tonquil-cli.exe and ends it with TerminateProcess.
struct Ending {
  std::string name;
  int signal = 0;
};

std::vector<Ending> EndingsFor(CliBuild build) {
  if (build == CliBuild::kWindows) {
    // Wine turns SIGINT into the console's Ctrl+C; SIGKILL ends the process as a crash would.
    // (Wine 8 sends no Ctrl+Break from a program without a window: GenerateConsoleCtrlEvent
    // fails there.)
    return {{"Ctrl+C", SIGINT}, {"a killed process", SIGKILL}, {"TerminateProcess", 0}};
  }
  std::vector<Ending> endings;
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                           SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGKILL}) {
    endings.push_back({sigabbrev_np(signal), signal});
  }
  return endings;
}

// The files of one run: what the folder holds before it, and what each output holds once
// complete.
struct Scenario {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> before;
  std::map<std::string, std::string> complete;
};

std::string TextArtOf(const std::string& picture, const CliSettings& settings) {
  const CliResult result = RunCli({picture}, settings);
  if (result.exitCode != 0) throw std::runtime_error("converting " + picture + ": " + result.err);
  return result.out;
}

// Pictures of noise, large enough that the conversion takes a while; the worked example's table.
void MakePictures(const fs::path& folder, const std::vector<std::pair<std::string, int>>& sides) {
  for (const auto& [name, side] : sides)
    SavePicture(NoisePicture(side, side * 3 / 4), folder / name);
  WriteBytes(folder / "grayscale.txt", kWorkedExampleTable);
}

// One picture into an existing file.
Scenario SingleConversion(const Scratch& scratch, int side) {
  MakePictures(scratch.work(), {{"big.png", side}});
  Scenario scenario;
  scenario.arguments = {"--output", "out.txt", "big.png"};
  scenario.before = scratch.Snapshot();
  scenario.before["out.txt"] = "old";
  scenario.complete["out.txt"] = TextArtOf("big.png", SettingsFor(scratch));
  return scenario;
}

// Four pictures on four jobs into a folder where two of the outputs exist.
Scenario Batch(const Scratch& scratch, int side) {
  MakePictures(
      scratch.work(),
      {{"a.png", side}, {"b.png", side * 4 / 5}, {"c.png", side * 3 / 4}, {"d.png", side}});
  fs::create_directory(scratch / "out");
  Scenario scenario;
  scenario.arguments = {"--output-dir", "out", "--jobs", "4", "a.png", "b.png", "c.png", "d.png"};
  scenario.before = scratch.Snapshot();
  scenario.before["out/a.txt"] = "old a";
  scenario.before["out/c.txt"] = "old c";
  for (const char* stem : {"a", "b", "c", "d"}) {
    scenario.complete[std::string("out/") + stem + ".txt"] =
        TextArtOf(std::string(stem) + ".png", SettingsFor(scratch));
  }
  return scenario;
}

// Puts the outputs back as they were before the run.
void Reset(const Scratch& scratch, const Scenario& scenario) {
  for (const auto& [name, content] : scenario.complete) {
    const auto old = scenario.before.find(name);
    if (old == scenario.before.end()) {
      fs::remove(scratch / name);
    } else {
      WriteBytes(scratch / name, old->second);
    }
  }
}

// What is wrong with the folder after a run: anything left beside the files, an old file that
// changed or an output neither old nor complete. Empty when nothing is.
std::string Problems(const Scratch& scratch, const Scenario& scenario) {
  std::string problems;
  for (const auto& [name, content] : scratch.Snapshot()) {
    const auto old = scenario.before.find(name);
    const auto complete = scenario.complete.find(name);
    const bool asBefore = old != scenario.before.end() && old->second == content;
    const bool whole = complete != scenario.complete.end() && complete->second == content;
    if (asBefore || whole) continue;
    if (old == scenario.before.end() && complete == scenario.complete.end()) {
      problems += " left behind: " + name + " (" + std::to_string(content.size()) + " bytes);";
    } else {
      problems += " " + name + " is neither old nor complete (" + std::to_string(content.size()) +
                  " bytes);";
    }
  }
  return problems;
}

// Starts tonquil-end-process.exe under wine, which starts tonquil-cli.exe with `arguments` and
// ends it after `delay`. Returns what the helper said.
std::string TerminateAfter(std::chrono::milliseconds delay,
                           const std::vector<std::string>& arguments, const CliSettings& settings) {
  std::vector<std::string> words{TONQUIL_WINE, WindowsProgram("tonquil-end-process.exe").string(),
                                 std::to_string(delay.count()),
                                 WindowsProgram("tonquil-cli.exe").string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string said = (settings.captureDirectory / "helper").string();
  const std::string directory = settings.workingDirectory.string();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
        chdir(directory.c_str()) != 0) {
      _exit(127);
    }
    setenv("WINEDEBUG", "-all", 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  std::string text = ReadBytes(said);
  std::erase(text, '\r');  // a Windows program's line ends
  return text;
}

// Runs `scenario` once without an ending (it must complete, and shows how long it takes), then
// once for each ending per round at a random moment of about that time. Returns what went wrong.
std::string EndAtRandom(const Scratch& scratch, const Scenario& scenario,
                        const std::vector<Ending>& endings, int rounds, std::mt19937_64& random) {
  const CliSettings settings = SettingsFor(scratch);
  std::string problems;
  Reset(scratch, scenario);
  const auto start = Clock::now();
  const CliResult whole = RunCli(scenario.arguments, settings);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  if (whole.exitCode != 0) return "the run without an ending failed: " + whole.err;
  for (const auto& [name, content] : scenario.complete) {
    if (ReadBytes(scratch / name) != content) problems += " the run without an ending: " + name;
  }
  std::uniform_int_distribution<long> moment(0, took.count() * 5 / 4);
  int endedPartWay = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const Ending& ending : endings) {
      Reset(scratch, scenario);
      const std::chrono::milliseconds delay(moment(random));
      std::string outcome;
      bool ended = false;
      if (ending.signal == 0) {
        outcome = TerminateAfter(delay, scenario.arguments, settings);
        if (outcome.find("started\n") != 0) {
          problems += " " + ending.name + ": the helper did not start the program: " + outcome;
          continue;
        }
        ended = outcome.find("ended 0\n") == std::string::npos;
      } else {
        const pid_t child = StartCli(scenario.arguments, settings);
        std::this_thread::sleep_for(delay);
        kill(child, ending.signal);
        const CliResult result = WaitForCli(child, settings);
        outcome = "exit " + std::to_string(result.exitCode) + ", signal " +
                  std::to_string(result.signal) + ", " + result.err;
        ended = result.exitCode != 0;
        // The Linux program dies of the signal itself, so its parent sees which one.
        if (settings.build == CliBuild::kLinux && ended && result.signal != ending.signal) {
          problems += " " + ending.name + ": ended otherwise: " + outcome + ";";
        }
      }
      if (ended) ++endedPartWay;
      std::string found = Problems(scratch, scenario);
      // Success said is success done; but a Ctrl+C that wine takes before the program has set
      // up anything ends it with wine's own exit code, 0.
      const bool wineCtrlC = settings.build == CliBuild::kWindows && ending.signal == SIGINT;
      for (const auto& [name, content] : scenario.complete) {
        if (!ended && !wineCtrlC &&
            (!fs::exists(scratch / name) || ReadBytes(scratch / name) != content)) {
          found += " exit 0 but " + name + " is not the new text art;";
        }
      }
      if (!found.empty()) {
        problems += " " + ending.name + " after " + std::to_string(delay.count()) + " ms (" +
                    outcome + "):" + found;
      }
    }
  }
  // Endings that all came after the end would prove nothing.
  if (endedPartWay == 0) problems += " no ending came before the program had finished;";
  return problems;
}

std::uint64_t Seed() {
  // Another test may have left it ignored, which the program would inherit and keep.
  signal(SIGPIPE, SIG_DFL);
  const char* given = std::getenv("TONQUIL_KILL_SEED");
  const std::uint64_t seed =
      given != nullptr ? std::strtoull(given, nullptr, 10) : std::random_device()();
  std::cout << "kill test seed: " << seed << " (TONQUIL_KILL_SEED replays it)\n";
  return seed;
}

// Each Linux ending once; the few of wine three times.
int Rounds() { return DefaultCliBuild() == CliBuild::kWindows ? 3 : 1; }

// Large enough for a conversion of a few tenths of a second in a debug build.
constexpr int kSide = 1200;

TEST(CliKill, NoEndingOfOneConversionLeavesATemporaryOrHalfAFile) {
  Scratch scratch;
  const Scenario scenario = SingleConversion(scratch, kSide);
  std::mt19937_64 random(Seed());
  EXPECT_EQ(EndAtRandom(scratch, scenario, EndingsFor(DefaultCliBuild()), Rounds(), random), "");
}

TEST(CliKill, NoEndingOfABatchLeavesATemporaryOrHalfAFile) {
  Scratch scratch;
  const Scenario scenario = Batch(scratch, kSide);
  std::mt19937_64 random(Seed());
  EXPECT_EQ(EndAtRandom(scratch, scenario, EndingsFor(DefaultCliBuild()), Rounds(), random), "");
}

#ifndef TONQUIL_CLI_UNDER_WINE

// Where the file system has no unnamed files (FUSE here: bindfs over a folder of the test, in a
// mount namespace of its own), the named temporary must go with every signal too. SIGKILL
// cannot be caught: there it does leave the temporary, which is why that is only the fallback.
// Mounts `source` over `mountPoint` through bindfs and runs `body` there; nullopt, with the reason
// in `skipped`, where bindfs or FUSE are missing.
std::optional<std::string> RunWithoutUnnamedFiles(const fs::path& source,
                                                  const fs::path& mountPoint,
                                                  const std::function<std::string()>& body,
                                                  std::string& skipped) {
  return RunInOwnMountNamespace(
      MountPrivilege::kRoot,
      [&] {
        struct stat outside {};
        stat(mountPoint.c_str(), &outside);
        const pid_t bindfs = fork();
        if (bindfs == 0) {
          const int quiet = open("/dev/null", O_WRONLY);
          dup2(quiet, 1);
          dup2(quiet, 2);
          execlp("bindfs", "bindfs", "-f", source.c_str(), mountPoint.c_str(), nullptr);
          _exit(127);
        }
        // Mounted once the folder is another file system's.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        struct stat inside {};
        while (Clock::now() < deadline) {
          int status = 0;
          if (waitpid(bindfs, &status, WNOHANG) == bindfs) {
            throw CannotRunHere("bindfs could not mount (is it installed, and /dev/fuse there?)");
          }
          if (stat(mountPoint.c_str(), &inside) == 0 && inside.st_dev != outside.st_dev) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (inside.st_dev == outside.st_dev) {
          kill(bindfs, SIGKILL);
          throw CannotRunHere("bindfs did not mount in time");
        }
        const auto unmount = [&] {
          umount2(mountPoint.c_str(), MNT_DETACH);
          kill(bindfs, SIGTERM);
          waitpid(bindfs, nullptr, 0);
        };
        const int unnamed = open(mountPoint.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (unnamed >= 0) {
          close(unnamed);
          unmount();
          throw CannotRunHere(
              "this FUSE makes unnamed files, so the named fallback cannot be reached");
        }
        std::string report;
        try {
          report = body();
        } catch (const std::exception& error) {
          report = std::string("exception: ") + error.what();
        }
        unmount();
        return report;
      },
      skipped);
}

TEST(CliKill, WithoutUnnamedFilesNoSignalLeavesTheNamedTemporary) {
  // The files live in `disk`, seen through the mount at the work folder.
  Scratch scratch;
  const fs::path disk = scratch.capture() / "disk";
  fs::create_directory(disk);
  const std::uint64_t seed = Seed();
  std::string skipped;
  const std::optional<std::string> report = RunWithoutUnnamedFiles(
      disk, scratch.work(),
      [&] {
        std::mt19937_64 random(seed);
        std::vector<Ending> catchable = EndingsFor(CliBuild::kLinux);
        std::erase_if(catchable, [](const Ending& ending) { return ending.signal == SIGKILL; });
        const Scenario single = SingleConversion(scratch, kSide);
        std::string problems = EndAtRandom(scratch, single, catchable, 1, random);
        for (const char* name : {"big.png", "out.txt"}) fs::remove(scratch / name);
        const Scenario batch = Batch(scratch, kSide);
        const std::string batchProblems = EndAtRandom(scratch, batch, catchable, 1, random);
        if (!batchProblems.empty()) problems += " batch:" + batchProblems;
        return problems;
      },
      skipped);
  if (!report) GTEST_SKIP() << skipped;
  EXPECT_EQ(*report, "");
  // Seen from outside, with the mount gone: nothing but what the runs left on purpose.
  for (const auto& entry : fs::recursive_directory_iterator(disk)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
  }
}

#endif

}  // namespace
}  // namespace tonquil::test
