#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A replaced or new output ends up complete, beside it nothing but what was there before. A
// replaced file keeps its mode, whatever the umask; a new one gets the mode of any new file.
TEST(CliOutputFile, IsReplacedWholeKeepingTheOldMode) {
  const std::string longName(250, 'n');
  struct Case {
    const char* name;
    std::function<void(const Scratch&)> setUp;
    std::string output;
    std::string written;  // the file that must hold the text art
    mode_t umask;
  };
  const auto oldFile = [](const char* name, fs::perms mode) {
    return [=](const Scratch& s) {
      WriteBytes(s / name, "old");
      fs::permissions(s / name, mode);
    };
  };
  using P = fs::perms;
  const Case cases[] = {
      {"new file", [](const Scratch&) {}, "art.txt", "art.txt", 022},
      {"new file in a folder", [](const Scratch&) {}, "sub/art.txt", "sub/art.txt", 077},
      {"longer old file",
       [](const Scratch& s) { WriteBytes(s / "art.txt", std::string(5000, 'x')); }, "art.txt",
       "art.txt", 027},
      {"old file that only its owner could read",
       oldFile("art.txt", P::owner_read | P::owner_write), "art.txt", "art.txt", 022},
      {"old file more open than the umask",
       oldFile("art.txt", P::owner_read | P::owner_write | P::group_write | P::others_write),
       "art.txt", "art.txt", 077},
      {"old executable with the set-group-ID bit, the group our own",
       oldFile("art.txt", P::owner_all | P::group_read | P::group_exec | P::set_gid), "art.txt",
       "art.txt", 022},
      {"link to a file in another folder",
       [](const Scratch& s) {
         WriteBytes(s / "sub/real.txt", "old");
         fs::permissions(s / "sub/real.txt", P::owner_read | P::owner_write | P::group_read);
         fs::create_symlink("sub/real.txt", s / "art.txt");
       },
       "art.txt", "sub/real.txt", 022},
      {"a link to a folder, then up again",
       [](const Scratch& s) {
         WriteBytes(s / "art.txt", "old");
         fs::create_symlink("sub", s / "up");
       },
       "up/../art.txt", "art.txt", 022},
      {"a link that leads up and back",
       [](const Scratch& s) {
         WriteBytes(s / "art.txt", "old");
         fs::create_symlink("../sub/../art.txt", s / "sub/back.txt");
       },
       "sub/back.txt", "art.txt", 022},
      {"name as long as a name may be", [](const Scratch&) {}, longName, longName, 022},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    fs::create_directory(scratch / "sub");
    SavePicture(WorkedExamplePicture(), scratch / "p.bmp");
    WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
    c.setUp(scratch);
    auto expected = scratch.Snapshot();
    const bool replaced = expected.contains(c.written);
    const mode_t expectedMode = replaced ? ModeOf(scratch / c.written) : 0666 & ~c.umask;
    expected[c.written] = kWorkedExampleText;

    CliSettings settings = SettingsFor(scratch);
    settings.umask = c.umask;
    const CliResult result = RunCli({"--output", c.output, "p.bmp"}, settings);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(scratch.Snapshot(), expected);  // a link stays the same link
    EXPECT_EQ(ModeOf(scratch / c.written), expectedMode);
  }
}

// The replacement is a new file: a second name of the old one keeps the old contents.
TEST(CliOutputFile, HardLinkKeepsTheOldContents) {
  Scratch scratch;
  SavePicture(WorkedExamplePicture(), scratch / "p.bmp");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  WriteBytes(scratch / "art.txt", "old");
  fs::create_hard_link(scratch / "art.txt", scratch / "second-name.txt");
  const CliResult result = RunCli({"--output", "art.txt", "p.bmp"}, scratch);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadBytes(scratch / "art.txt"), kWorkedExampleText);
  EXPECT_EQ(ReadBytes(scratch / "second-name.txt"), "old");
}

// Owner and group come over where the user may set them; a set-ID bit only with its owner or
// group. Giving files to other users needs root, which CI has.
TEST(CliOutputFile, ReplacementKeepsOwnerAndGroupWhereItMay) {
  const std::optional<TestUser> nobody = UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "only root can give the old file to another user";
  const TestUser root{0, 0};
  struct Case {
    const char* name;
    std::optional<TestUser> runAs;
    TestUser oldOwner;
    mode_t oldMode;
    TestUser newOwner;
    mode_t newMode;
  };
  const Case cases[] = {
      {"root keeps another user's file his", std::nullopt, *nobody, 0640, *nobody, 0640},
      {"root keeps both set-ID bits", std::nullopt, *nobody, 06750, *nobody, 06750},
      {"a user may not give the file to root", nobody, root, 06666, *nobody, 0666},
      {"a user keeps a group of his own", nobody, {0, nobody->gid}, 02775, *nobody, 02775},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    SavePicture(WorkedExamplePicture(), scratch / "p.bmp");
    WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
    WriteBytes(scratch / "art.txt", "old");
    if (c.runAs) scratch.HandTo(c.runAs->uid, c.runAs->gid);
    ASSERT_EQ(chown((scratch / "art.txt").c_str(), c.oldOwner.uid, c.oldOwner.gid), 0);
    ASSERT_EQ(chmod((scratch / "art.txt").c_str(), c.oldMode), 0);

    CliSettings settings = SettingsFor(scratch);
    settings.user = c.runAs;
    const CliResult result = RunCli({"--output", "art.txt", "p.bmp"}, settings);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadBytes(scratch / "art.txt"), kWorkedExampleText);
    struct stat info {};
    ASSERT_EQ(stat((scratch / "art.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.newOwner.uid);
    EXPECT_EQ(info.st_gid, c.newOwner.gid);
    EXPECT_EQ(info.st_mode & 07777, c.newMode);
  }
}

// A link is followed only as the kernel's protected_symlinks rule allows, whatever its sysctl
// says: in a sticky folder that everyone may write, only a link of the caller's or of the
// folder's owner. Otherwise the output is refused before any conversion and the file the link
// leads to keeps its contents. Links owned by other users need root to make.
TEST(CliOutputFile, LinksAreFollowedOnlyAsTheKernelAllows) {
  const std::optional<TestUser> nobody = UnprivilegedUser();
  if (!nobody) GTEST_SKIP() << "only root can make a link that belongs to another user";
  constexpr uid_t kStranger = 4242;
  constexpr uid_t kFolderOwner = 4243;
  const TestUser root{0, 0};
  struct Case {
    const char* name;
    TestUser caller;
    uid_t folderOwner;
    fs::perms folderMode;
    uid_t linkOwner;
    std::string output;  // in the folder "shared"
    bool followed;
  };
  using P = fs::perms;
  const P everyone = P::all | P::sticky_bit;
  const Case cases[] = {
      {"someone else's link in a sticky folder, root calling", root, 0, everyone, kStranger,
       "art.txt", false},
      {"someone else's link in a sticky folder", *nobody, 0, everyone, kStranger, "art.txt", false},
      {"root's link in a sticky folder of root's, another user calling", *nobody, 0, everyone, 0,
       "art.txt", true},
      {"the caller's own link in a sticky folder", root, 0, everyone, 0, "art.txt", true},
      {"the folder owner's link", root, kFolderOwner, everyone, kFolderOwner, "art.txt", true},
      {"someone else's link in a folder everyone may write, not sticky", root, 0, P::all, kStranger,
       "art.txt", true},
      {"someone else's link in a sticky folder only its owner may write", root, 0,
       P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec |
           P::sticky_bit,
       kStranger, "art.txt", true},
      {"the caller's link to someone else's link", root, 0, everyone, kStranger, "mine.txt", false},
      {"someone else's link to a folder", root, 0, everyone, kStranger, "folder/art.txt", false},
      {"someone else's link to a folder, a new file in it", root, 0, everyone, kStranger,
       "folder/new.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch scratch;
    SavePicture(WorkedExamplePicture(), scratch / "p.png");
    WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
    fs::create_directory(scratch / "real");
    WriteBytes(scratch / "real/art.txt", "old");
    fs::create_directory(scratch / "shared");
    if (c.caller.uid != 0) scratch.HandTo(c.caller.uid, c.caller.gid);
    // shared/art.txt -> ../real/art.txt and shared/folder -> ../real, both the link owner's;
    // shared/mine.txt -> art.txt, the caller's.
    fs::create_symlink("../real/art.txt", scratch / "shared/art.txt");
    fs::create_symlink("../real", scratch / "shared/folder");
    fs::create_symlink("art.txt", scratch / "shared/mine.txt");
    for (const char* name : {"shared/art.txt", "shared/folder"}) {
      ASSERT_EQ(lchown((scratch / name).c_str(), c.linkOwner, c.linkOwner), 0);
    }
    ASSERT_EQ(lchown((scratch / "shared/mine.txt").c_str(), c.caller.uid, c.caller.gid), 0);
    ASSERT_EQ(chown((scratch / "shared").c_str(), c.folderOwner, c.folderOwner), 0);
    fs::permissions(scratch / "shared", c.folderMode);
    auto expected = scratch.Snapshot();
    if (c.followed) expected["real/art.txt"] = kWorkedExampleText;

    CliSettings settings = SettingsFor(scratch);
    if (c.caller.uid != 0) settings.user = c.caller;
    const std::string output = "shared/" + c.output;
    const CliResult result = RunCli({"--output", output, "p.png"}, settings);
    if (c.followed) {
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.err, "tonquil-cli: " + output + ": Output file open error\n");
    }
    EXPECT_EQ(scratch.Snapshot(), expected);
  }
}

// A FIFO is written in place: its reader gets the text art and the FIFO stays a FIFO.
TEST(CliOutputFile, FifoIsWrittenInPlace) {
  Scratch scratch;
  SavePicture(WorkedExamplePicture(), scratch / "p.png");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  const fs::path fifo = scratch / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("pipe", scratch / "link-to-pipe");

  const auto before = scratch.Snapshot();

  for (const char* target : {"pipe", "link-to-pipe"}) {
    SCOPED_TRACE(target);
    // The read end is open before the CLI starts, so the CLI's open finds a reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    std::atomic<bool> cliEnded{false};
    auto received = std::async(std::launch::async, [reader, &cliEnded] {
      std::string bytes;
      char buffer[4096];
      bool writerSeen = false;
      for (;;) {
        // Checked before the read, so a writer that came and went is drained to its end.
        const bool ended = cliEnded;
        const ssize_t count = read(reader, buffer, sizeof buffer);
        if (count > 0) {
          bytes.append(buffer, static_cast<std::size_t>(count));
          writerSeen = true;
        } else if (count == 0 && (writerSeen || ended)) {
          break;
        } else if (count == 0) {
          usleep(1000);  // no writer yet
        } else if (errno != EINTR) {
          break;
        }
      }
      close(reader);
      return bytes;
    });

    const CliResult result = RunCli({"--output", target, "p.png"}, scratch);
    cliEnded = true;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(received.get(), kWorkedExampleText);
    EXPECT_EQ(scratch.Snapshot(), before);
  }
}

// A signal that ends the CLI part-way leaves the old file and no temporary file. Only the first
// half of the picture reaches its standard input, so it is still writing when the signal lands.
TEST(CliOutputFile, TerminatingSignalLeavesTheOldFile) {
  Scratch scratch;
  const std::string png = PngFileBytes(NoisePicture(1000, 1000));
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
  WriteBytes(scratch / "art.txt", "the text art made before\r\n");
  const auto before = scratch.Snapshot();

  for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    FedInput input(scratch);
    CliSettings settings = SettingsFor(scratch);
    settings.standardInput = input.path();
    const pid_t child = StartCli({"--format", "png", "--output", "art.txt", "-"}, settings);
    // Half the picture taken: the program is converting, into a file that has no name yet.
    input.Write(std::string_view(png).substr(0, png.size() / 2));
    kill(child, signalNumber);
    const CliResult result = WaitForCli(child, settings);
    EXPECT_EQ(result.signal, signalNumber);
    EXPECT_EQ(scratch.Snapshot(), before);
  }
}

}  // namespace
}  // namespace tonquil::test
