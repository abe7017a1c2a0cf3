#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli_harness.h"

namespace tonquil::test {
namespace {

TEST(CliConversion, WorkedExampleGivesItsBytesFromEveryLosslessFormatToEveryDestination) {
  const char* const pictureNames[] = {"p.bmp", "p.png", "p.ppm", "p.xpm", "p.ico", "PHOTO.PNG"};
  enum class Destination { kStandardOutput, kNewFile, kLongerOldFile };
  for (const char* pictureName : pictureNames) {
    for (const Destination destination :
         {Destination::kStandardOutput, Destination::kNewFile, Destination::kLongerOldFile}) {
      SCOPED_TRACE(std::string(pictureName) + " to destination " +
                   std::to_string(static_cast<int>(destination)));
      Scratch scratch;
      SavePicture(WorkedExamplePicture(), scratch / pictureName);
      WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);
      std::vector<std::string> arguments{pictureName};
      if (destination != Destination::kStandardOutput) {
        arguments.insert(arguments.begin(), {"--output", "art.txt"});
      }
      if (destination == Destination::kLongerOldFile) {
        WriteBytes(scratch / "art.txt", std::string(1000, 'x'));
      }

      const CliResult result = RunCli(arguments, scratch);
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.err, "");
      if (destination == Destination::kStandardOutput) {
        EXPECT_EQ(result.out, kWorkedExampleText);
        EXPECT_FALSE(std::filesystem::exists(scratch / "art.txt"));
      } else {
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ReadBytes(scratch / "art.txt"), kWorkedExampleText);
      }
    }
  }
}

// JPEG and ICO come from Qt's image plugins: they must be found with no display and no
// application object.
TEST(CliConversion, JpegLoadsThroughItsPluginWithoutDisplay) {
  Scratch scratch;
  constexpr int kWidth = 40;
  constexpr int kHeight = 30;
  QImage picture(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) picture.setPixel(x, y, qRgb(x * 6, y * 8, 128));
  }
  SavePicture(picture, scratch / "photo.JPEG", "JPEG");
  WriteBytes(scratch / "grayscale.txt", kWorkedExampleTable);

  const CliResult result = RunCli({"photo.JPEG"}, scratch);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(result.out.size(), std::size_t{kHeight * (2 * kWidth + 2)});
  const std::set<std::string> codes{"##", "++", "..", "  "};
  std::set<std::string> seen;
  for (int y = 0; y < kHeight; ++y) {
    const std::string line = result.out.substr(y * (2 * kWidth + 2), 2 * kWidth + 2);
    EXPECT_TRUE(line.ends_with("\r\n")) << "row " << y;
    for (int x = 0; x < kWidth; ++x) seen.insert(line.substr(2 * x, 2));
  }
  EXPECT_TRUE(std::includes(codes.begin(), codes.end(), seen.begin(), seen.end()));
  EXPECT_GT(seen.size(), 1u);  // a gradient, not one flat code
}

}  // namespace
}  // namespace tonquil::test
