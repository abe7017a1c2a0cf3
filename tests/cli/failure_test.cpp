/*
 * Runs the CLI through the harness in ways that must fail, and checks how it fails: missing or
 * unreadable pictures and tables, bad tables, bad output targets, full disks made by a file size
 * limit or by /dev/full, files held by another program, a read-only mount and denied permissions.
 * Each test builds a fresh Scratch folder with SetUpWorkedExample or SaveLargePicture, sets
 * CliSettings for the run and expects exit code 1 with a single error line. Where the folder
 * matters, a Snapshot taken before the run must equal one taken after it. The POSIX tests skip on
 * the Windows build, and the cases that need another user run as that user only when one is
 * available.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"
#include "tests/support/mount_namespace.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

// Written into an existing target, so that the snapshot comparison shows it survived the failed
// run unchanged.
constexpr char kOldArt[] = "the text art made before\r\n";

// A picture whose text art (100 rows of 202 bytes) cannot fit under the file size limit below.
void SaveLargePicture(const Scratch& scratch) {
  // 100 rows of 202 bytes are 20,200 bytes of art, well above the 1000- and 4096-byte limits the
  // cases pair with this picture.
  QImage picture(100, 100, QImage::Format_RGB32);
  picture.fill(qRgb(10, 200, 30));
  SavePicture(picture, scratch / "big.png");
}

// A picture and a table that convert on their own, so the only failure in a case is the one it
// sets up.
void SetUpWorkedExample(const Scratch& scratch) {
  SavePicture(WorkedExamplePicture(), scratch / "p.png");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
}

// Each line is one level of two bytes; the "257 lines" case uses one more line than the CLI
// accepts.
std::string TableOfLines(int lines) {
  std::string table;
  for (int i = 0; i < lines; ++i) table += "ab\n";
  return table;
}

// Every failure prints one line, exits 1, writes nothing to standard output and leaves the
// folder exactly as it was: old files intact, nothing created, no temporary file left.
TEST(CliFailures, PrintOneLineAndLeaveEveryFileAsItWas) {
  // The trailing members have defaults, so most cases give only name, setUp, arguments and error.
  // The "over 255 bytes" case fills them by position, so their order must stay as it is.
  struct Case {
    const char* name;
    std::function<void(const Scratch&)> setUp;
    std::vector<std::string> arguments;
    std::string expectedError;
    // Empty means no limit; the cases that set one expect "Disk Full" once the art outgrows it.
    std::optional<rlim_t> fileSizeLimit = std::nullopt;
    std::string held = "";   // a file that another program holds meanwhile
    std::string input = "";  // a file that becomes standard input (default: none)
    bool linuxOnly = false;  // wine on Linux files creates the over-long temporary name itself
  };
  const Case cases[] = {
      {"missing picture", SetUpWorkedExample, {"missing.png"}, "missing.png: No such file"},
      {"picture is a folder",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         fs::create_directory(s / "photos.png");
       },
       {"photos.png"},
       "photos.png: Is a folder"},
      {"PNG named .jpg",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         // The bytes are a sound PNG, yet the run is expected to fail as an unsupported format
         // under the .jpg name.
         SavePicture(WorkedExamplePicture(), s / "photo.jpg", "PNG");
       },
       {"photo.jpg"},
       "photo.jpg: Unsupported image format"},
      {"format not in the table",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         // With --output, the snapshot check also proves that no out.txt is created for a refused
         // format.
         SavePicture(WorkedExamplePicture(), s / "photo.gif", "PNG");
       },
       {"--output", "out.txt", "photo.gif"},
       "photo.gif: Unsupported image format"},
      {"named table missing",
       SetUpWorkedExample,
       {"--table", "codes.txt", "p.png"},
       "codes.txt: No such file"},
      {"table is a folder",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         fs::create_directory(s / "codes");
       },
       {"--table", "codes", "p.png"},
       "codes: Is a folder"},
      {"short line in the default table",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         // The second line has one byte where the others have two; the default table's error
         // carries no file-name prefix.
         WriteBytes(s / "grayscale.txt", "##\r\n+\r\n..\r\n");
       },
       {"p.png"},
       "grayscale.txt format error"},
      {"empty named table",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         // A named table reports its own name in front of the same format message.
         WriteBytes(s / "empty.txt", "");
       },
       {"--table=empty.txt", "p.png"},
       "empty.txt: grayscale.txt format error"},
      {"257 lines",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         WriteBytes(s / "long.txt", TableOfLines(257));
       },
       {"--table", "long.txt", "p.png"},
       "long.txt: Too much gray levels in grayscale.txt"},
      {"bad table is reported before a bad picture",
       [](const Scratch& s) { WriteBytes(s / "grayscale.txt", "#\n"); },
       {"missing.png"},
       "grayscale.txt format error"},
      {"output folder missing",
       SetUpWorkedExample,
       {"--output", "nowhere/out.txt", "p.png"},
       "nowhere/out.txt: No such folder"},
      // Under the size limit a conversion would fail as "Disk Full": the name is refused first.
      {"output name with a part over 255 bytes",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         // Only a check of the name before any conversion can say "File name too long"; converting
         // big.png first would end in "Disk Full" under the 1000-byte limit.
         SaveLargePicture(s);
       },
       {"--output", std::string(256, 'n'), "big.png"},
       std::string(256, 'n') + ": File name too long",
       1000,
       "",
       "",
       true},
      {"output folder missing, nothing converted first",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         // The missing folder must be reported, not the "Disk Full" that converting big.png would
         // hit first.
         SaveLargePicture(s);
       },
       {"--output", "nowhere/out.txt", "big.png"},
       "nowhere/out.txt: No such folder",
       1000},
      {"output below a file",
       SetUpWorkedExample,
       {"--output", "p.png/out.txt", "p.png"},
       "p.png/out.txt: No such folder"},
      {"output is a folder",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         fs::create_directory(s / "art");
       },
       {"--output", "art", "p.png"},
       "art: Is a folder"},
      {"output held by another writer",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         // The holder keeps out.txt during the run, and the snapshot must still show kOldArt in
         // it.
         WriteBytes(s / "out.txt", kOldArt);
       },
       {"--output", "out.txt", "p.png"},
       "out.txt: Output file open error",
       std::nullopt,
       "out.txt"},
      {"table held by another program",
       SetUpWorkedExample,
       {"p.png"},
       "Grayscale.txt open error",
       std::nullopt,
       "grayscale.txt"},
      {"device that is full",
       SetUpWorkedExample,
       {"--output", "/dev/full", "p.png"},
       "/dev/full: Disk Full"},
      {"disk fills while the old file waits",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         SaveLargePicture(s);
         // With a 4096-byte limit and about 20,200 bytes of art the write fails, and out.txt must
         // still hold kOldArt afterwards.
         WriteBytes(s / "out.txt", kOldArt);
       },
       {"--output", "out.txt", "big.png"},
       "out.txt: Disk Full",
       4096},
      {"nothing on standard input",
       SetUpWorkedExample,
       {"--format", "png", "-"},
       "standard input: Unsupported image format"},
      {"standard input not in the format given",
       SetUpWorkedExample,
       {"--format", "bmp", "--output", "out.txt", "-"},
       "standard input: Unsupported image format",
       std::nullopt,
       "",
       "p.png"},
      {"bad table is reported before reading standard input",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         // A bad table with valid PNG input: the table's error wins over anything read from
         // standard input.
         WriteBytes(s / "grayscale.txt", "#\n");
       },
       {"--format", "png", "-"},
       "grayscale.txt format error",
       std::nullopt,
       "",
       "p.png"},
      // The worked example's 16 bytes fit under the limit; scaled up they cannot.
      {"disk fills with a scaled picture",
       SetUpWorkedExample,
       {"--width", "300", "--output", "out.txt", "p.png"},
       "out.txt: Disk Full",
       1000},
      {"disk fills on a new file",
       [](const Scratch& s) {
         SetUpWorkedExample(s);
         // The snapshot check requires that no sub/new.txt is left behind.
         SaveLargePicture(s);
       },
       {"--output=sub/new.txt", "big.png"},
       "sub/new.txt: Disk Full",
       1000},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.linuxOnly && DefaultCliBuild() == CliBuild::kWindows) continue;
    Scratch scratch;
    // Made before setUp, so cases that write under sub/ find the folder there.
    fs::create_directory(scratch / "sub");
    c.setUp(scratch);
    // Taken after setUp and before the run, so it covers only what the CLI itself might change.
    const auto before = scratch.Snapshot();

    CliSettings settings = SettingsFor(scratch);
    settings.fileSizeLimit = c.fileSizeLimit;
    if (!c.input.empty()) settings.standardInput = scratch / c.input;
    std::optional<HeldByAnotherProgram> holder;
    // The holder exists only for the run and is reset right after it, so its hold is released
    // before the folder is compared.
    if (!c.held.empty()) holder.emplace(scratch / c.held, settings.build);
    const CliResult result = RunCli(c.arguments, settings);
    holder.reset();

    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "tonquil-cli: " + c.expectedError + "\n");
    EXPECT_EQ(result.out, "");
    // Equal snapshots mean no file was changed or created, not even a temporary one.
    EXPECT_EQ(scratch.Snapshot(), before);
  }
}

TEST(CliFailures, StandardOutputThatFailsIsReported) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expectedError;
  };
  const Case cases[] = {
      {{"p.png"}, "tonquil-cli: Disk Full\n"},
      {{"--version"}, "tonquil-cli: cannot write the version\n"},
      {{"--help"}, "tonquil-cli: cannot write the help\n"},
  };
  Scratch scratch;
  SetUpWorkedExample(scratch);
  CliSettings settings = SettingsFor(scratch);
  // Every write to standard output fails, so each command must report its own failure instead of
  // ending quietly.
  settings.standardOutput = "/dev/full";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const CliResult result = RunCli(c.arguments, settings);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.expectedError);
  }
}

// Targets that the window might write but that cannot be replaced whole are refused before any
// conversion, and keep their contents: the CLI never writes them in place. Root may write and
// replace anything, so as root the CLI runs as an unprivileged user.
TEST(CliFailures, TargetsThatCannotBeReplacedAreRefusedAndKept) {
  if (DefaultCliBuild() == CliBuild::kWindows) {
    GTEST_SKIP() << "folder permissions, sticky folders and other users are POSIX notions";
  }
  // Empty when no such user is available; the cases then run as the current user, and the case
  // that needs root is skipped.
  const std::optional<TestUser> nobody = UnprivilegedUser();
  struct Case {
    const char* name;
    std::function<void(const Scratch&)> setUp;  // the scratch folder is the user's by then
    std::string output;
    bool needsRoot = false;
  };
  const auto oldArt = [](const Scratch& s, const char* name, fs::perms mode) {
    WriteBytes(s / name, kOldArt);
    fs::permissions(s / name, mode);
  };
  const Case cases[] = {
      {"read-only file", [&](const Scratch& s) { oldArt(s, "out.txt", fs::perms::owner_read); },
       "out.txt"},
      {"writable file in a read-only folder",
       [&](const Scratch& s) {
         oldArt(s, "sub/out.txt", fs::perms::owner_read | fs::perms::owner_write);
         // Read and execute only: out.txt stays writable, but nothing in sub/ can be created or
         // renamed, so the file cannot be replaced whole.
         fs::permissions(s / "sub", fs::perms::owner_read | fs::perms::owner_exec);
       },
       "sub/out.txt"},
      {"someone else's writable file in a sticky folder",
       [&](const Scratch& s) {
         oldArt(s, "sub/out.txt", fs::perms::all);
         // Owned by uid 0 in a sticky folder open to all, so the unprivileged user may write the
         // file but not replace it.
         ASSERT_EQ(chown((s / "sub/out.txt").c_str(), 0, 0), 0);
         ASSERT_EQ(chown((s / "sub").c_str(), 0, 0), 0);
         fs::permissions(s / "sub", fs::perms::all | fs::perms::sticky_bit);
       },
       "sub/out.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !nobody) {
      std::cout << "[ NOTE     ] " << c.name << ": needs root to own a file for another user\n";
      continue;
    }
    Scratch scratch;
    fs::create_directory(scratch / "sub");
    SetUpWorkedExample(scratch);
    SaveLargePicture(scratch);
    // Handed over before setUp, so the ownership and modes that setUp sets are the ones in force
    // during the run.
    if (nobody) scratch.HandTo(nobody->uid, nobody->gid);
    c.setUp(scratch);
    const auto before = scratch.Snapshot();

    CliSettings settings = SettingsFor(scratch);
    settings.user = nobody;
    settings.fileSizeLimit = 1000;  // a conversion would end in "Disk Full"
    const CliResult result = RunCli({"--output", c.output, "big.png"}, settings);
    EXPECT_EQ(result.exitCode, 1);
    // The system's reason, as it says it.
    EXPECT_EQ(result.err, "tonquil-cli: " + c.output + ": Permission denied\n");
    EXPECT_EQ(scratch.Snapshot(), before);
  }
}

// A read-only file system is said as such: a tmpfs mounted read-only, in a mount namespace of a
// child's own, so nothing outside sees it.
TEST(CliFailures, AReadOnlyFileSystemIsSaid) {
  if (DefaultCliBuild() == CliBuild::kWindows) GTEST_SKIP() << "a Linux mount";
  Scratch scratch;
  SetUpWorkedExample(scratch);
  fs::create_directory(scratch / "ro");
  std::string skipped;
  // Yields an empty result and fills skipped when no namespace or mount is allowed here; the test
  // then skips instead of failing.
  const std::optional<std::string> answer = RunInOwnMountNamespace(
      MountPrivilege::kRoot,
      [&] {
        // A tmpfs mounted read-only over ro; a mount failure is thrown as CannotRunHere, which
        // leads to the skip below.
        if (mount("tonquil-ro", (scratch / "ro").c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) {
          throw CannotRunHere(std::strerror(errno));
        }
        const CliResult result = RunCli({"--output", "ro/out.txt", "p.png"}, scratch);
        umount((scratch / "ro").c_str());
        // The result leaves the child as one string: the exit code, a space, then standard error.
        return std::to_string(result.exitCode) + " " + result.err;
      },
      skipped);
  if (!answer) GTEST_SKIP() << "no read-only mount allowed here: " << skipped;
  EXPECT_EQ(*answer, "1 tonquil-cli: ro/out.txt: Read-only file system\n");
}

// A picture or a table that may not be read says so; as root the CLI runs as nobody, for whom
// permission bits count.
TEST(CliFailures, FilesThatMayNotBeReadAreSaidSo) {
  if (DefaultCliBuild() == CliBuild::kWindows) GTEST_SKIP() << "POSIX permission bits";
  const std::optional<TestUser> nobody = UnprivilegedUser();
  struct Case {
    std::vector<std::string> arguments;
    std::string locked;
    std::string error;
  };
  // The same denial is checked on the picture, on the table during a conversion, and on the table
  // during table check.
  const Case cases[] = {
      {{"p.png"}, "p.png", "tonquil-cli: p.png: Permission denied\n"},
      {{"p.png"}, "grayscale.txt", "tonquil-cli: grayscale.txt: Permission denied\n"},
      {{"table", "check"}, "grayscale.txt", "tonquil-cli: grayscale.txt: Permission denied\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Scratch scratch;
    SetUpWorkedExample(scratch);
    if (nobody) scratch.HandTo(nobody->uid, nobody->gid);
    // With every permission bit cleared, the file cannot be read by the user the CLI runs as,
    // whether that is nobody or its owner.
    fs::permissions(scratch / c.locked, fs::perms::none);
    CliSettings settings = SettingsFor(scratch);
    settings.user = nobody;
    const CliResult result = RunCli(c.arguments, settings);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace tonquil::test
