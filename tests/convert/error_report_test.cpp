/*
 * Tests the texts of the error dialog: the title taken from the program's path and the body built
 * around a message.
 */
#include "convert/error_report.h"

#include <gtest/gtest.h>

namespace tonquil {
namespace {

// The folder is cut at the last '\\', '/' or drive colon, and only the last extension is dropped,
// so "a.b.exe" keeps "a.b" while a dot in a folder name is ignored.
TEST(ApplicationTitle, IsTheProgramNameWithoutFolderAndLastExtension) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"C:\\Tools\\textart.exe", "textart"},
      {"/usr/bin/tonquil", "tonquil"},
      {"/opt/a.b.exe", "a.b"},
      {"/home/me/my.tools/prog", "prog"},
      {"D:prog.exe", "prog"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationTitleFromPath(c.path), c.title) << c.path;
}

TEST(ApplicationTitle, FollowsTheRunningProgramFile) {
  // The test binary itself must be named convert_tests.
  EXPECT_EQ(ApplicationTitle(), "convert_tests");
}

// A full stop is added only when the message lacks one, and empty text gives the tail alone. Lines
// are separated by lone CRs.
TEST(ComposeErrorReport, AddsOneFullStopAndTheTwoSentences) {
  const std::string tail =
      "\r\rPress Ok to ignore and risk data corruption.\rPress Cancel to kill the program.";
  EXPECT_EQ(ComposeErrorReport("Disk Full"), "Disk Full." + tail);
  EXPECT_EQ(ComposeErrorReport("Already ends."), "Already ends." + tail);
  EXPECT_EQ(ComposeErrorReport(""), tail);
}

}  // namespace
}  // namespace tonquil
