/*
 * Checks how the command-line program and the engine calls LoadGrayTable and ConvertPicture behave
 * when another process holds a flock on the table or the output, taken through LockHeldElsewhere.
 * Under an exclusive lock the open must fail with a fixed message and leave the output, the
 * picture and the folder as they were, and after release the same attempt must succeed. A shared
 * lock on the table does not keep the CLI out, and two writers racing to one output must leave
 * exactly one complete result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "convert/convert_picture.h"
#include "convert/fatal_errors.h"
#include "convert/gray_table.h"
#include "tests/stress/child_process.h"
#include "tests/stress/stress_files.h"

namespace tonquil::stress {
namespace {

// Seeded into the output before attempts so that emptying or a partial overwrite shows up.
constexpr char kOldOutput[] = "old text art\r\n";

class HeldFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder_ / "grayscale.txt", kFourCodes);
    WriteFile(folder_ / "held.txt", kFourCodes);
    SavePng(MakePicture(3, 2, 0), folder_ / "p.png");
  }

  // Taken by value so the program path can go in front; runs in the scratch folder, so relative
  // names such as out.txt resolve there.
  ProgramResult RunCli(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), TONQUIL_CLI_PATH);
    return RunProgram(arguments, folder_.path());
  }

  ScratchFolder folder_;
};

TEST_F(HeldFiles, ATableThatAnotherProcessHoldsCannotBeOpened) {
  const struct {
    const char* name;
    const char* heldFile;
    std::vector<std::string> cliArguments;  // empty: the engine's LoadGrayTable
    const char* whileHeld;
  } cases[] = {
      {"the engine", "held.txt", {}, "Grayscale.txt open error"},
      {"the CLI's --table",
       "held.txt",
       {"--table", "held.txt", "--output", "out.txt", "p.png"},
       "tonquil-cli: held.txt: Grayscale.txt open error\n"},
      {"the CLI's default table",
       "grayscale.txt",
       {"--output", "out.txt", "p.png"},
       "tonquil-cli: Grayscale.txt open error\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A CLI failure becomes "exit N " plus standard error, so exit code and message are compared
    // together.
    const auto attempt = [&]() -> std::string {
      if (c.cliArguments.empty()) {
        try {
          LoadGrayTable(folder_ / c.heldFile);
          return "ok";
        } catch (const FatalError& error) {
          return error.what();
        }
      }
      const ProgramResult result = RunCli(c.cliArguments);
      return result.exitCode == 0 ? "ok"
                                  : "exit " + std::to_string(result.exitCode) + " " + result.err;
    };
    {
      // The lock lives only to the end of this block, so the attempt after it runs with the file
      // free.
      LockHeldElsewhere lock(folder_ / c.heldFile);
      EXPECT_EQ(attempt(), c.cliArguments.empty() ? std::string(c.whileHeld)
                                                  : "exit 1 " + std::string(c.whileHeld));
      EXPECT_EQ(ReadFile(folder_ / "out.txt"), "<none>");  // nothing written meanwhile
    }
    EXPECT_EQ(attempt(), "ok");  // the lock alone refused it
    // Removed so the next case again starts without out.txt.
    std::filesystem::remove(folder_ / "out.txt");
  }
}

// Conversions started side by side read one table together: only an exclusive holder keeps the
// CLI out.
TEST_F(HeldFiles, TheCliReadsATableThatAnotherReaderHasOpen) {
  // A shared flock as another reader would hold; it coexists with other shared locks, unlike an
  // exclusive one.
  LockHeldElsewhere reader(folder_ / "grayscale.txt", LockHeldElsewhere::Kind::kShared);
  const ProgramResult result = RunCli({"--output", "out.txt", "p.png"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFile(folder_ / "out.txt"), TextArtOf(MakePicture(3, 2, 0)));
}

TEST_F(HeldFiles, AnOutputThatAnotherProcessHoldsIsNeitherOpenedNorEmptied) {
  const std::string output = folder_ / "out.txt";
  for (const bool throughCli : {false, true}) {
    SCOPED_TRACE(throughCli ? "the CLI" : "the engine");
    WriteFile(output, kOldOutput);
    Picture picture = MakePicture(3, 2, 0);
    // Copy taken before any attempt, for the pixel check and for the text art expected once the
    // lock is released.
    const Picture original = picture;
    const auto attempt = [&]() -> std::string {
      if (throughCli) {
        const ProgramResult result = RunCli({"--output", "out.txt", "p.png"});
        return result.exitCode == 0 ? "ok"
                                    : "exit " + std::to_string(result.exitCode) + " " + result.err;
      }
      try {
        ConvertPicture(picture.View(), FourLevels(), output);
        return "ok";
      } catch (const FatalError& error) {
        return error.what();
      }
    };
    {
      LockHeldElsewhere lock(output);
      EXPECT_EQ(attempt(), throughCli ? "exit 1 tonquil-cli: out.txt: Output file open error\n"
                                      : "Output file open error");
      EXPECT_EQ(ReadFile(output), kOldOutput);
      EXPECT_EQ(picture.pixels, original.pixels);  // not a pixel painted
      // No temporary file may appear beside out.txt while it is held.
      EXPECT_EQ(FolderEntries(folder_.path()), "grayscale.txt held.txt out.txt p.png");
    }
    EXPECT_EQ(attempt(), "ok");
    EXPECT_EQ(ReadFile(output), TextArtOf(original));
  }
}

// Two programs convert different pictures to one output at the same time, round after round:
// the file must end up as one complete result, whichever won, and a loser may only have been
// refused the file.
TEST_F(HeldFiles, TwoWritersOfOneOutputNeverMixOrEmptyEachOthersFile) {
  // Large pictures keep each conversion running long enough for the two writers to overlap.
  constexpr std::int64_t kWidth = 1200;
  constexpr std::int64_t kHeight = 900;  // 2 MB of text art each
  constexpr int kRounds = 5;
  const std::string output = folder_ / "out.txt";
  const std::string results[2] = {TextArtOf(MakePicture(kWidth, kHeight, 0)),
                                  TextArtOf(MakePicture(kWidth, kHeight, 1))};
  SavePng(MakePicture(kWidth, kHeight, 0), folder_ / "a.png");
  SavePng(MakePicture(kWidth, kHeight, 1), folder_ / "b.png");
  const std::string refusedByCli = "tonquil-cli: out.txt: Output file open error\n";

  for (const bool throughCli : {true, false}) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE((throughCli ? "the CLI, round " : "the engine, round ") + std::to_string(round));
      // Each round starts from the old content, which neither writer may leave behind.
      WriteFile(output, kOldOutput);
      int succeeded = 0;
      if (throughCli) {
        // Both programs start before either is waited on, so they run at the same time; a loser
        // may only exit 1 with the refusal.
        RunningProgram a({TONQUIL_CLI_PATH, "--output", "out.txt", "a.png"}, folder_.path());
        RunningProgram b({TONQUIL_CLI_PATH, "--output", "out.txt", "b.png"}, folder_.path());
        for (RunningProgram* writer : {&a, &b}) {
          const ProgramResult result = writer->Wait();
          if (result.exitCode == 0) {
            ++succeeded;
          } else {
            EXPECT_EQ("exit " + std::to_string(result.exitCode) + " " + result.err,
                      "exit 1 " + refusedByCli);
          }
        }
      } else {
        // Distinct from 0 and from 125, which StartForked gives for any other exception, so only a
        // refusal counts as an expected loss.
        constexpr int kRefused = 3;
        pid_t writers[2];
        for (int variant = 0; variant < 2; ++variant) {
          // variant is copied into the lambda; each forked copy builds its own picture and
          // converts it.
          writers[variant] = StartForked([&, variant] {
            Picture picture = MakePicture(kWidth, kHeight, variant);
            try {
              ConvertPicture(picture.View(), FourLevels(), output);
              return 0;
            } catch (const OutputOpenError&) {
              return kRefused;
            }
          });
        }
        for (const pid_t writer : writers) {
          const int code = WaitForked(writer);
          if (code == 0) {
            ++succeeded;
          } else {
            EXPECT_EQ(code, kRefused);
          }
        }
      }
      EXPECT_GE(succeeded, 1);
      const std::string final = ReadFile(output);
      // Exactly one complete result: neither a mix of the two, the old content, nor a cut-off
      // file.
      EXPECT_TRUE(final == results[0] || final == results[1])
          << "out.txt holds " << final.size() << " bytes, neither complete result";
      // The listing shows no temporary file left by either writer.
      EXPECT_EQ(FolderEntries(folder_.path()), "a.png b.png grayscale.txt held.txt out.txt p.png");
    }
  }
}

}  // namespace
}  // namespace tonquil::stress
