// The run of tonquil-cli in-process, over a platform that keeps what the run tells it: which
// texts reach which stream, when a picture is asked for and what the conversion does with it.
// Text art for standard output goes to the process's own descriptor, not through the platform:
// that, and the program's streams and files, are tested by starting the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "cli/table_search.h"
#include "picture/picture_load_error.h"
#include "tests/support/level_codes.h"
#include "tests/support/test_files.h"

namespace tonquil {
namespace {

using test::LevelsOfArt;

enum class LoadGives { kPicture, kFailing, kOutOfMemory };

// What the run asked of the pictures it loaded; several jobs ask at once.
struct Asked {
  std::mutex mutex;
  std::vector<std::string> pictures;
  std::vector<PictureFormat> formats;
  std::vector<PictureSize> starts;
  std::vector<ConvertOn> conversions;  // where each was converted
};

// Gray pixels handed over in strips of two rows, the last one shorter where the height is odd.
class FakePicture : public CliPicture {
 public:
  FakePicture(PictureSize size, std::vector<int> grays, Asked& asked) : size_(size), asked_(asked) {
    for (const int gray : grays) pixels_.push_back(0xFF000000u | std::uint32_t(gray) * 0x010101u);
  }
  PictureSize size() const override { return size_; }
  void Start(PictureSize target) override {
    std::lock_guard lock(asked_.mutex);
    asked_.starts.push_back(target);
  }
  void Convert(StripConverter& converter, ConvertOn where) override {
    {
      std::lock_guard lock(asked_.mutex);
      asked_.conversions.push_back(where);
    }
    for (std::int64_t y = 0; y < size_.height; y += 2) {
      const std::int64_t rows = std::min<std::int64_t>(2, size_.height - y);
      converter.Convert({pixels_.data() + y * size_.width, size_.width, rows, size_.width});
    }
  }

 private:
  PictureSize size_;
  std::vector<std::uint32_t> pixels_;
  Asked& asked_;
};

class FakePlatform : public CliPlatform {
 public:
  bool WriteOutput(const std::string& text) override {
    if (outputFails) return false;
    out += text;
    return true;
  }
  void WriteError(const std::string& text) override { err += text; }
  std::unique_ptr<CliPicture> Load(const CliOptions& options, PictureFormat format) override {
    {
      std::lock_guard lock(asked.mutex);
      asked.pictures.push_back(options.pictureName);
      asked.formats.push_back(format);
    }
    switch (gives_) {
      case LoadGives::kFailing:
        throw PictureLoadError();
      case LoadGives::kOutOfMemory:
        throw std::bad_alloc();
      case LoadGives::kPicture:
        break;
    }
    return std::make_unique<FakePicture>(size_, grays_, asked);
  }

  void Gives(LoadGives gives) { gives_ = gives; }
  void Gives(PictureSize size, std::vector<int> grays) {
    size_ = size;
    grays_ = std::move(grays);
  }

  bool outputFails = false;
  std::string out;
  std::string err;
  Asked asked;

 private:
  LoadGives gives_ = LoadGives::kPicture;
  PictureSize size_{3, 3};
  std::vector<int> grays_ = {0, 1, 2, 3, 4, 5, 6, 7, 8};
};

int RunOn(const std::vector<const char*>& arguments, FakePlatform& platform) {
  return RunCli(arguments, platform);
}

// Runs inside a scratch folder with the all-levels table as grayscale.txt.
class ConversionRun : public testing::Test {
 protected:
  void SetUp() override {
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path());
    test::WriteFile("grayscale.txt", test::LevelTableText());
#ifndef _WIN32
    // No table of the user's running the tests is found instead.
    setenv("XDG_CONFIG_HOME", (std::filesystem::path(scratch_.path()) / "no-settings").c_str(), 1);
#endif
  }
  void TearDown() override { std::filesystem::current_path(before_); }

  test::ScratchDir scratch_;
  std::filesystem::path before_;
};

TEST_F(ConversionRun, WrongUsageWritesTheProblemAndWhereHelpIsAndLoadsNothing) {
  struct Case {
    std::vector<const char*> arguments;
    std::string problem;
  };
  const Case cases[] = {
      {{}, "no picture given"},
      {{"--bogus", "a.png"}, "unknown option '--bogus'"},
      // Known to the parser as an option, refused by the run.
      {{"--format", "gif", "-"}, "--format 'gif' is none of the extensions below"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    FakePlatform platform;
    EXPECT_EQ(RunOn(c.arguments, platform), 2);
    EXPECT_EQ(platform.err, "tonquil-cli: " + c.problem + "\n" + kTryHelp);
    EXPECT_EQ(platform.out, "");
    EXPECT_TRUE(platform.asked.pictures.empty());
  }
}

TEST_F(ConversionRun, HelpAndVersionGoToTheOutputOrFailInOneLine) {
  struct Case {
    const char* argument;
    std::string text;
    std::string failure;
  };
  const Case cases[] = {
      {"--help", UsageText(), "tonquil-cli: cannot write the help\n"},
      {"--version", "tonquil-cli " TONQUIL_VERSION "\n", "tonquil-cli: cannot write the version\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    FakePlatform written;
    EXPECT_EQ(RunOn({c.argument, "picture.png"}, written), 0);
    EXPECT_EQ(written.out, c.text);
    EXPECT_EQ(written.err, "");

    FakePlatform failing;
    failing.outputFails = true;
    EXPECT_EQ(RunOn({c.argument}, failing), 1);
    EXPECT_EQ(failing.err, c.failure);
    EXPECT_TRUE(failing.asked.pictures.empty());
  }
}

TEST_F(ConversionRun, FailuresWriteOneLineExitOneAndKeepTheOutput) {
  struct Case {
    std::vector<const char*> arguments;
    LoadGives gives;
    std::string error;
    std::vector<std::string> asked;
    bool withoutTable = false;
  };
  const Case cases[] = {
      {{"--output", "art.txt", "photo.png"},
       LoadGives::kFailing,
       "tonquil-cli: photo.png: Unsupported image format\n",
       {"photo.png"}},
      {{"--output", "art.txt", "--format", "PNG", "-"},
       LoadGives::kFailing,
       "tonquil-cli: standard input: Unsupported image format\n",
       {"-"}},
      {{"--output", "art.txt", "photo.png"},
       LoadGives::kOutOfMemory,
       "tonquil-cli: photo.png: out of memory\n",
       {"photo.png"}},
      // No format by that name: the platform is never asked.
      {{"--output", "art.txt", "photo.xyz"},
       LoadGives::kPicture,
       "tonquil-cli: photo.xyz: Unsupported image format\n",
       {}},
      // The table is looked for and read before the picture.
      {{"--output", "art.txt", "photo.png"},
       LoadGives::kPicture,
       "tonquil-cli: " + NoTableText() + "\n",
       {},
       true},
      {{"--table", "none.txt", "--output", "art.txt", "photo.png"},
       LoadGives::kPicture,
       "tonquil-cli: none.txt: Grayscale.txt open error\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    test::WriteFile("art.txt", "old");
    if (c.withoutTable) std::filesystem::remove("grayscale.txt");
    FakePlatform platform;
    platform.Gives(c.gives);
    EXPECT_EQ(RunOn(c.arguments, platform), 1);
    EXPECT_EQ(platform.err, c.error);
    EXPECT_EQ(platform.out, "");
    EXPECT_EQ(platform.asked.pictures, c.asked);
    EXPECT_EQ(test::ReadFile("art.txt"), "old");
    test::WriteFile("grayscale.txt", test::LevelTableText());
  }
}

TEST_F(ConversionRun, ConvertsThePicturesStripsAtTheTargetSize) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    PictureSize target;
    std::vector<int> levels;
  };
  const Case cases[] = {
      {"as it is", {"--output", "art.txt", "photo.png"}, {3, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      // Enlarging repeats each pixel: a 3 by 3 picture at width 6 is 6 by 6.
      {"enlarged",
       {"--output=art.txt", "--width", "6", "photo.png"},
       {6, 6},
       {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5,
        3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 6, 6, 7, 7, 8, 8}},
      {"one row",
       {"--output", "art.txt", "--height=1", "--width=3", "photo.png"},
       {3, 1},
       {3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    EXPECT_EQ(RunOn(c.arguments, platform), 0);
    EXPECT_EQ(platform.err, "");
    EXPECT_EQ(platform.out, "");
    EXPECT_EQ(platform.asked.pictures, std::vector<std::string>{"photo.png"});
    EXPECT_EQ(platform.asked.formats, std::vector<PictureFormat>{PictureFormat::kPng});
    ASSERT_EQ(platform.asked.starts.size(), 1u);
    EXPECT_EQ(platform.asked.starts[0].width, c.target.width);
    EXPECT_EQ(platform.asked.starts[0].height, c.target.height);
    const std::string art = test::ReadFile("art.txt");
    EXPECT_EQ(LevelsOfArt(art), c.levels);
    EXPECT_EQ(std::count(art.begin(), art.end(), '\n'), c.target.height);
  }
}

// A side worked out from one option past 65535 is the command's fault for this picture: one line
// naming both sides, exit 2, before the picture is started or any output opened. Up to 65535,
// and down to one pixel, it converts.
TEST_F(ConversionRun, AComputedSideAbove65535IsRefusedBeforeAnythingStarts) {
  struct Case {
    PictureSize picture;
    std::vector<const char*> arguments;
    std::string error;  // none: converts at `target`
    PictureSize target;
  };
  const char* const kMost = "; a side may be at most 65535\n";
  const Case cases[] = {
      {{65500, 1},
       {"--height", "100", "--output", "art.txt", "wide.png"},
       std::string("tonquil-cli: wide.png: --height 100 would make the text art 6550000 x 100") +
           kMost,
       {}},
      {{65500, 1},
       {"--normalize", "--height", "300", "--output", "art.txt", "wide.png"},
       std::string("tonquil-cli: wide.png: --height 300 would make the text art 19650000 x 300") +
           kMost,
       {}},
      {{1, 1000},
       {"--width=200", "--output", "art.txt", "tall.png"},
       std::string("tonquil-cli: tall.png: --width 200 would make the text art 200 x 200000") +
           kMost,
       {}},
      {{1, 1000},
       {"--width", "66", "--format", "png", "-"},
       std::string("tonquil-cli: standard input: --width 66 would make the text art 66 x 66000") +
           kMost,
       {}},
      {{1, 1000}, {"--width", "65", "--output", "art.txt", "tall.png"}, "", {65, 65000}},
      {{65500, 1}, {"--width", "10", "--output", "art.txt", "wide.png"}, "", {10, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::filesystem::remove("art.txt");
    FakePlatform platform;
    platform.Gives(
        c.picture,
        std::vector<int>(static_cast<std::size_t>(c.picture.width * c.picture.height), 128));
    if (!c.error.empty()) {
      EXPECT_EQ(RunOn(c.arguments, platform), 2);
      EXPECT_EQ(platform.err, c.error);
      EXPECT_EQ(platform.out, "");
      EXPECT_EQ(platform.asked.pictures.size(), 1u);
      EXPECT_TRUE(platform.asked.starts.empty());
      EXPECT_FALSE(std::filesystem::exists("art.txt"));
      continue;
    }
    EXPECT_EQ(RunOn(c.arguments, platform), 0);
    EXPECT_EQ(platform.err, "");
    ASSERT_EQ(platform.asked.starts.size(), 1u);
    EXPECT_EQ(platform.asked.starts[0].width, c.target.width);
    EXPECT_EQ(platform.asked.starts[0].height, c.target.height);
    const std::string art = test::ReadFile("art.txt");
    EXPECT_EQ(art.size(), static_cast<std::size_t>((2 * c.target.width + 2) * c.target.height));
  }
}

// Normalizing measures the picture in a first reading, so it is loaded twice, both times started
// at the size it is converted at.
TEST_F(ConversionRun, NormalizeReadsThePictureTwice) {
  FakePlatform platform;
  platform.Gives({2, 1}, {100, 150});
  EXPECT_EQ(RunOn({"--normalize", "--width", "4", "--output", "art.txt", "photo.bmp"}, platform),
            0);
  EXPECT_EQ(platform.err, "");
  EXPECT_EQ(platform.asked.pictures, (std::vector<std::string>{"photo.bmp", "photo.bmp"}));
  EXPECT_EQ(platform.asked.formats,
            (std::vector<PictureFormat>{PictureFormat::kBmp, PictureFormat::kBmp}));
  ASSERT_EQ(platform.asked.starts.size(), 2u);
  for (const PictureSize& start : platform.asked.starts) {
    EXPECT_EQ(start.width, 4);
    EXPECT_EQ(start.height, 2);
  }
  EXPECT_EQ(LevelsOfArt(test::ReadFile("art.txt")),
            (std::vector<int>{0, 0, 255, 255, 0, 0, 255, 255}));
}

// --jobs N keeps to N threads; a conversion decodes on one thread and converts on another only
// where the jobs leave it one, and always without --jobs.
TEST_F(ConversionRun, JobsKeepToTheirNumberOfThreads) {
  constexpr ConvertOn kTwo = ConvertOn::kOwnThread;
  constexpr ConvertOn kOne = ConvertOn::kDecodingThread;
  struct Case {
    std::vector<const char*> arguments;
    std::vector<ConvertOn> conversions;
  };
  const Case cases[] = {
      {{"--output", "art.txt", "a.png"}, {kTwo}},
      {{"--jobs", "1", "--output", "art.txt", "a.png"}, {kOne}},
      {{"--output-dir", "out", "a.png", "b.png"}, {kTwo, kTwo}},
      {{"--output-dir", "out", "--jobs", "1", "a.png", "b.png"}, {kOne, kOne}},
      {{"--output-dir", "out", "--jobs", "3", "a.png", "b.png"}, {kOne, kOne}},
      {{"--output-dir", "out", "--jobs", "4", "a.png", "b.png"}, {kTwo, kTwo}},
      {{"--output-dir", "out", "--jobs", "2", "a.png"}, {kTwo}},
  };
  std::filesystem::create_directory("out");
  for (const Case& c : cases) {
    SCOPED_TRACE(
        testing::PrintToString(std::vector<std::string>(c.arguments.begin(), c.arguments.end())));
    FakePlatform platform;
    EXPECT_EQ(RunOn(c.arguments, platform), 0);
    EXPECT_EQ(platform.err, "");
    EXPECT_EQ(platform.asked.conversions, c.conversions);
  }
}

}  // namespace
}  // namespace tonquil
