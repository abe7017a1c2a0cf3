// The handlers' steps without a window: a fake stands for the controls, the boxes are answered
// by the test, and EndProgram throws. The same source runs on both systems, in a scratch folder
// for the table and the output.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "tests/support/level_codes.h"
#include "tests/support/test_files.h"
#include "ui/box_content.h"
#include "ui/form_handlers.h"
#include "ui/program_end.h"

namespace tonquil {
namespace {

// Everything the handlers did, in order: calls on the window, boxes, the program's end.
std::vector<std::string> events;
// The overwrite question's answer: a button (0 Yes, 1 No) or kNoAnswer for the close box.
int questionAnswer = kNoAnswer;

// Questions are logged with caption and text and answered with questionAnswer; every other box is
// logged as a "tell" and answered with button 0.
int AnswerBox(const BoxContent& box) {
  if (box.icon == BoxIcon::Question) {
    events.push_back("ask " + box.caption + ": " + box.text);
    return questionAnswer;
  }
  events.push_back("tell " + box.text);
  return 0;
}

// It derives from nothing, so only a handler for this type or catch (...) stops it on its way out
// of RunClick.
struct ProgramEnded {};

// The end is logged before the throw so the event list records it.
void EndByThrowing(int exitCode) {
  events.push_back("end " + std::to_string(exitCode));
  throw ProgramEnded{};
}

// The fourth column is padding; whole buffers are compared, so any write outside the 3 by 2
// picture changes this value and shows.
constexpr std::uint32_t kOutside = 0x12345678;
// Image1: 3 by 2 pixels in rows 4 apart, so the fourth of each row is not the picture's.
const std::vector<std::uint32_t> kPicture = {0xFF000000, 0xFFFF0000, 0xFFFFFFFF, kOutside,
                                             0x00808080, 0xFF302010, 0xFF0A0B0C, kOutside};
// The expected gray of each picture pixel is (r + g + b) / 3 with alpha ignored: 0xFF302010 gives
// (48 + 32 + 16) / 3 = 32, and 0x00808080 gives 128 although its alpha is 0.
const int kGrays[] = {0, 85, 255, 128, 32, 11};

// Every call is logged under a short name, so tests can compare the exact order in which the
// handlers drive the controls.
class FakeForm final : public FormControls {
 public:
  bool RunOpenDialog(std::string& fileName) override {
    events.push_back("dialog");
    // No chosen name stands for a cancelled dialog, and fileName is left as it was.
    if (!chosen) return false;
    fileName = *chosen;
    return true;
  }
  void LoadIntoImage(const std::string& fileName) override {
    events.push_back("load " + fileName);
    // The load is logged first, so a failing load still shows in the events.
    if (loadFails) throw std::runtime_error("not a picture");
  }
  PixelView ImagePixels() override {
    events.push_back("pixels");
    return {pixels.data(), 3, 2, 4};
  }
  void RepaintImage() override { events.push_back("repaint"); }
  std::string OutputText() override {
    events.push_back("output text");
    return outputText;
  }
  void CloseForm() override { events.push_back("close"); }

  std::optional<std::string> chosen;
  bool loadFails = false;
  std::string outputText = "Output.txt";
  std::vector<std::uint32_t> pixels = kPicture;
};

// Names are UTF-8, as the handlers take them.
std::filesystem::path PathOf(const std::string& name) {
  // Built from a u8string so the bytes are read as UTF-8 rather than in the system's narrow
  // encoding.
  return std::u8string(name.begin(), name.end());
}

void Write(const std::string& name, const std::string& bytes) {
  std::ofstream(PathOf(name), std::ios::binary) << bytes;
}

std::string Read(const std::string& name) {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The expected Output.txt holds one level code per gray, with CR LF after every third, i.e. after
// i = 2 and i = 5, closing each row.
std::string ArtOfThePicture() {
  std::string art;
  for (int i = 0; i < 6; ++i) {
    art += test::LevelCode(kGrays[i]);
    if (i % 3 == 2) art += "\r\n";
  }
  return art;
}

// Pixel i of the picture sits at i / 3 * 4 + i % 3, so i = 4 lands at 5; each becomes opaque gray,
// e.g. 32 as 0xFF202020, while the padding keeps kOutside.
std::vector<std::uint32_t> GrayPicture() {
  std::vector<std::uint32_t> gray = kPicture;
  for (int i = 0; i < 6; ++i) {
    gray[static_cast<std::size_t>(i / 3 * 4 + i % 3)] = 0xFF000000u | kGrays[i] * 0x010101u;
  }
  return gray;
}

const std::string kQuestion = "ask Confirmation: Overwrite the exsiting file?";

class FormHandlers : public testing::Test {
 protected:
  void SetUp() override {
    before_ = std::filesystem::current_path();
    // The handlers open grayscale.txt and Output.txt by relative name, so every test works inside
    // its own scratch folder.
    std::filesystem::current_path(scratch_.path());
    SetBoxHandler(AnswerBox);
    SetProgramEndHandler(EndByThrowing);
    events.clear();
    questionAnswer = kNoAnswer;
    // Left set from before: FormCreate must clear it.
    ImageLoaded = true;
    FormCreate();
  }
  void TearDown() override {
    // Handlers are reset and the old folder restored, so scratch_ is no longer the working folder
    // when it is removed after TearDown.
    SetBoxHandler(nullptr);
    SetProgramEndHandler(nullptr);
    std::filesystem::current_path(before_);
  }

  test::ScratchDir scratch_;
  std::filesystem::path before_;
};

TEST_F(FormHandlers, OpenClickFlagsOnlyAPictureThatLoaded) {
  struct Case {
    const char* name;
    bool pictureBefore;
    std::optional<std::string> chosen;
    bool loadFails;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"cancelled", false, std::nullopt, false, {"dialog"}},
      {"cancelled over a picture", true, std::nullopt, false, {"dialog"}},
      {"loads", false, "pictures/first.png", false, {"dialog", "load pictures/first.png"}},
      {"fails",
       false,
       "notes.txt",
       true,
       {"dialog", "load notes.txt", "tell Unsupported image format"}},
      {"fails over a picture",
       true,
       "notes.txt",
       true,
       {"dialog", "load notes.txt", "tell Unsupported image format"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh FormCreate so the flag from the case before does not carry
    // over.
    FormCreate();
    FakeForm form;
    if (c.pictureBefore) {
      form.chosen = "before.png";
      OpenClick(form);
      ASSERT_TRUE(ImageLoaded);
    }
    // Only the second click's events are compared; the earlier load is setup.
    events.clear();
    form.chosen = c.chosen;
    form.loadFails = c.loadFails;
    OpenClick(form);
    EXPECT_EQ(events, c.events);
    // A cancel or a failed load leaves the flag as it was; only a successful load sets it.
    EXPECT_EQ(ImageLoaded, c.pictureBefore || (c.chosen && !c.loadFails));
  }
}

TEST_F(FormHandlers, RunClickWithoutAPictureLooksAtNothing) {
  FakeForm form;
  RunClick(form);
  // Not even at the missing table.
  EXPECT_EQ(events, std::vector<std::string>{"tell No image loaded"});
  // Nothing was created in the scratch folder either.
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.path()));
}

TEST_F(FormHandlers, RunClickFailuresEndTheProgramWithNothingWritten) {
  struct Case {
    const char* name;
    std::optional<std::string> table;
    std::string output;
    std::vector<std::string> events;
  };
  // Opening the output fails only after the pixels were fetched, and the last check of each case
  // shows they were left unconverted.
  const std::vector<std::string> openFails = {"output text", "pixels",
                                              "tell Output file open error", "end 0"};
  const Case cases[] = {
      // The table comes before the question about the existing Output.txt.
      {"no table", std::nullopt, "Output.txt", {"tell Grayscale.txt open error", "end 0"}},
      {"bad table", "##\n+\n", "Output.txt", {"tell grayscale.txt format error", "end 0"}},
      {"no such folder", "##\n  \n", "missing/Output.txt", openFails},
      // A folder is no existing file to be asked about.
      {"a folder", "##\n  \n", "folder", openFails},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds its files: the table only where one is given, Output.txt holding "old" so
    // any write shows, and the folder used as a target.
    std::filesystem::remove("grayscale.txt");
    if (c.table) Write("grayscale.txt", *c.table);
    Write("Output.txt", "old");
    std::filesystem::create_directory("folder");
    events.clear();
    ImageLoaded = true;
    FakeForm form;
    form.outputText = c.output;
    EXPECT_THROW(RunClick(form), ProgramEnded);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(Read("Output.txt"), "old");
    EXPECT_EQ(form.pixels, kPicture);
  }
}

TEST_F(FormHandlers, RunClickWritesTheArtAndRepaintsBeforeTellingAndClosing) {
  struct Case {
    const char* name;
    std::string output;
    bool exists;
    int answer;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"new file",
       "Output.txt",
       false,
       kNoAnswer,
       {"output text", "pixels", "repaint", "tell Converted successfully", "close"}},
      {"new file, not ASCII",
       "T\xC3\xB6nquil art.txt",
       false,
       kNoAnswer,
       {"output text", "pixels", "repaint", "tell Converted successfully", "close"}},
      {"Yes",
       "Output.txt",
       true,
       0,
       {"output text", kQuestion, "pixels", "repaint", "tell Converted successfully", "close"}},
      {"No", "Output.txt", true, 1, {"output text", kQuestion}},
      {"close box", "Output.txt", true, kNoAnswer, {"output text", kQuestion}},
  };
  // One valid table serves every case.
  Write("grayscale.txt", test::LevelTableText());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(PathOf(c.output));
    // Longer than the art, so a file that is not emptied first shows.
    if (c.exists) Write(c.output, std::string(100, 'x'));
    events.clear();
    questionAnswer = c.answer;
    ImageLoaded = true;
    FakeForm form;
    form.outputText = c.output;
    RunClick(form);
    EXPECT_EQ(events, c.events);
    // Only a run that reached the close converted; the others must leave both the file and the
    // pixels untouched.
    const bool converted = c.events.back() == "close";
    EXPECT_EQ(Read(c.output), converted ? ArtOfThePicture() : std::string(100, 'x'));
    EXPECT_EQ(form.pixels, converted ? GrayPicture() : kPicture);
  }
}

TEST_F(FormHandlers, FailedWriteRepaintsAndPassesTheErrorOn) {
  const char* full = test::FullDevice();
  if (full == nullptr) GTEST_SKIP() << "no device that is always full";
  Write("grayscale.txt", test::LevelTableText());
  ImageLoaded = true;
  questionAnswer = 0;
  FakeForm form;
  // The full device exists, so the overwrite question comes first and questionAnswer 0 answers
  // Yes.
  form.outputText = full;
  EXPECT_THROW(RunClick(form), IoError);
  // No success box and no close: the error goes on to the report.
  EXPECT_EQ(events, (std::vector<std::string>{"output text", kQuestion, "pixels", "repaint"}));
  // The pixels were converted and repainted before the write failed, so the gray picture stays.
  EXPECT_EQ(form.pixels, GrayPicture());
}

}  // namespace
}  // namespace tonquil
