/*
 * Checks that the CLI refuses an output that is the same file as one of its inputs (the picture,
 * the gray table, or the font of `table make`), whether it is named directly, through a symbolic
 * or hard link, through a linked folder, in other letters on Windows, or as one target of a batch.
 * Each case starts from the same fresh scratch folder, runs its own setUp, takes a snapshot and
 * then runs the CLI. It expects exit 2, nothing on standard output, one error line and an
 * unchanged snapshot. A second test shows that other files beside the inputs are still written,
 * and a third resolves a font given by name to its file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/cli_harness.h"

namespace tonquil::test {
namespace {

namespace fs = std::filesystem;

// Copied into each scratch as mono.ttf and linked by the last test, whose expected message names
// this exact path.
constexpr char kDejaVuMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// An output that is one of the files the run reads, by any name, is refused before anything is
// read or written: one line, exit 2, every file as it was and nothing new beside them.
TEST(CliSameFile, OutputThatIsAnInputIsRefusedBeforeAnyWork) {
  const bool windows = DefaultCliBuild() == CliBuild::kWindows;
  struct Case {
    const char* name;
    std::function<void(const Scratch&)> setUp;
    std::vector<std::string> arguments;
    std::string err;  // after "tonquil-cli: "
    // Cases marked so are skipped on other builds; P.PNG names p.png only where the file system
    // ignores letter case.
    bool windowsOnly = false;
  };
  const auto link = [](const char* to, const char* name) {
    // The target is stored as given, so it resolves from the link's own folder, as "../a.png"
    // inside out/ does.
    return [=](const Scratch& s) { fs::create_symlink(to, s / name); };
  };
  const auto none = [](const Scratch&) {};
  const std::string mono = "mono.ttf";
  // Each expected line starts with the output as the arguments spell it; under --output-dir that
  // is the folder joined with the picture's stem and .txt, so grayscale.png in "." gives
  // "./grayscale.txt".
  const Case cases[] = {
      {"the picture itself",
       none,
       {"--output", "p.png", "p.png"},
       "p.png: is the same file as the picture p.png; choose another output"},
      {"a symbolic link to the picture",
       link("p.png", "link.txt"),
       {"--output", "link.txt", "p.png"},
       "link.txt: is the same file as the picture p.png; choose another output"},
      {"the picture through a link to its folder",
       link(".", "here"),
       {"--output", "here/p.png", "p.png"},
       "here/p.png: is the same file as the picture p.png; choose another output"},
      {"the default table",
       none,
       {"--output", "grayscale.txt", "p.png"},
       "grayscale.txt: is the same file as the table grayscale.txt; choose another output"},
      {"the table --table names",
       none,
       {"--table", "t.txt", "--output", "t.txt", "p.png"},
       "t.txt: is the same file as the table t.txt; choose another output"},
      {"a table that a conversion would refuse: found before it is read",
       [](const Scratch& s) { WriteBytes(s / "empty.txt", ""); },
       {"--table", "empty.txt", "--output", "empty.txt", "p.png"},
       "empty.txt: is the same file as the table empty.txt; choose another output"},
      {"a hard link to the table",
       [](const Scratch& s) { fs::create_hard_link(s / "t.txt", s / "second.txt"); },
       {"--table", "t.txt", "--output", "second.txt", "p.png"},
       "second.txt: is the same file as the table t.txt; choose another output"},
      {"the table under --output-dir",
       [](const Scratch& s) { fs::copy_file(s / "p.png", s / "grayscale.png"); },
       {"--output-dir", ".", "grayscale.png"},
       "./grayscale.txt: is the same file as the table grayscale.txt; choose another output"},
      {"one target of a batch, another picture through a link",
       [](const Scratch& s) {
         fs::create_directory(s / "out");
         fs::copy_file(s / "p.png", s / "a.png");
         fs::copy_file(s / "p.png", s / "b.png");
         fs::copy_file(s / "p.png", s / "c.png");
         // out/b.txt, the target for b.png, is really a.png; even with --jobs 2 the snapshot check
         // shows that out/a.txt and out/c.txt were never made.
         fs::create_symlink("../a.png", s / "out/b.txt");
       },
       {"--jobs", "2", "--output-dir", "out", "a.png", "b.png", "c.png"},
       "out/b.txt: is the same file as the picture a.png; choose another output"},
      {"one target of a batch, the table",
       [](const Scratch& s) {
         fs::copy_file(s / "p.png", s / "a.png");
         // t.png under "." maps to ./t.txt, the file --table names.
         fs::copy_file(s / "p.png", s / "t.png");
       },
       {"--table", "t.txt", "--output-dir", ".", "a.png", "t.png", "p.png"},
       "./t.txt: is the same file as the table t.txt; choose another output"},
      {"the picture named in other letters",
       none,
       {"--output", "P.PNG", "p.png"},
       "P.PNG: is the same file as the picture p.png; choose another output",
       true},
      {"table make onto its font",
       none,
       {"table", "make", "--font", mono, "--output", mono},
       mono + ": is the same file as the font " + mono + "; choose another output"},
      {"table make onto a link to its font",
       link("mono.ttf", "link.ttf"),
       {"table", "make", "--font", mono, "--output", "link.ttf"},
       "link.ttf: is the same file as the font " + mono + "; choose another output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.windowsOnly && !windows) continue;
    Scratch scratch;
    // Every case starts from these same files, so setUp can link to them or copy them.
    SavePicture(WorkedExamplePicture(), scratch / "p.png");
    WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
    WriteBytes(scratch / "t.txt", kWorkedExampleTable);
    fs::copy_file(kDejaVuMono, scratch / "mono.ttf");
    c.setUp(scratch);
    // Taken after setUp, so the links and copies it made count as files that must stay as they
    // are.
    const auto before = scratch.Snapshot();

    const CliResult result = RunCli(c.arguments, scratch);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tonquil-cli: " + c.err + "\n");
    // Equal snapshots mean nothing was written, truncated or created, temporary files included.
    EXPECT_EQ(scratch.Snapshot(), before);
  }
}

// Outputs beside the inputs, each another file, are written as usual: only the same file is
// refused.
TEST(CliSameFile, OtherFilesBesideTheInputsAreWritten) {
  struct Run {
    std::vector<std::string> arguments;
    std::string written;
  };
  // The third run reads "-" with --format png; p.txt shares the picture's stem but is another
  // file, so it is allowed.
  const Run runs[] = {
      {{"--output", "copy.txt", "p.png"}, "copy.txt"},
      {{"--output-dir", ".", "p.png"}, "p.txt"},
      {{"--output", "p.txt", "--format", "png", "-"}, "p.txt"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.written);
    Scratch scratch;
    SavePicture(WorkedExamplePicture(), scratch / "p.png");
    WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
    // copy.txt already holds the table's bytes: equal content is not the same file, so it is
    // overwritten.
    WriteBytes(scratch / "copy.txt", kWorkedExampleTable);
    CliSettings settings = SettingsFor(scratch);
    // Set for every run, but only the "-" run reads it.
    settings.standardInput = scratch / "p.png";
    const CliResult result = RunCli(run.arguments, settings);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadBytes(scratch / run.written), kWorkedExampleText);
    // The default table must come through every run unchanged.
    EXPECT_EQ(ReadBytes(scratch / "grayscale.txt"), kWorkedExampleTable);
  }
}

// A font found by its name is compared by the file fontconfig gives. Run as nobody when root, so
// that a fault here cannot harm the system's font.
TEST(CliSameFile, TableMakeKnowsTheFileOfAFontGivenByName) {
  if (DefaultCliBuild() == CliBuild::kWindows) {
    GTEST_SKIP() << "tonquil-cli.exe takes a font file, not a name";
  }
  Scratch scratch;
  // The output is a link to the font, so the CLI must resolve both the font name and the link to
  // one file.
  fs::create_symlink(kDejaVuMono, scratch / "font-link.ttf");
  const std::optional<TestUser> nobody = UnprivilegedUser();
  // Handing the scratch over lets that user still work in it; without such a user the run stays as
  // the current one.
  if (nobody) scratch.HandTo(nobody->uid, nobody->gid);
  const auto before = scratch.Snapshot();
  CliSettings settings = SettingsFor(scratch);
  settings.user = nobody;
  const CliResult result = RunCli(
      {"table", "make", "--font", "DejaVu Sans Mono", "--output", "font-link.ttf"}, settings);
  EXPECT_EQ(result.exitCode, 2);
  // The message names the font by the path it resolved to, not by the name that was given.
  EXPECT_EQ(result.err, "tonquil-cli: font-link.ttf: is the same file as the font " +
                            std::string(kDejaVuMono) + "; choose another output\n");
  EXPECT_EQ(scratch.Snapshot(), before);
}

}  // namespace
}  // namespace tonquil::test
