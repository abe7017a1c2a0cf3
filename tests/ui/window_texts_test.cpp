/*
 * Tests the window texts. The title taken from a program path drops the folder and only the last
 * extension, and which characters separate folders depends on the platform. The error report adds
 * one full stop and then the two instructions, joined with lone carriage returns.
 */
#include <gtest/gtest.h>

#include "ui/application_title.h"
#include "ui/report_error.h"

namespace tonquil {
namespace {

TEST(ApplicationTitle, IsTheProgramNameWithoutFolderAndLastExtension) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/usr/bin/tonquil", "tonquil"},       {"/opt/a.b.exe", "a.b"},
      {"/home/me/my.tools/prog", "prog"},    {"plain", "plain"},
#ifdef _WIN32
      {"C:\\Tools\\textart.exe", "textart"}, {"D:prog.exe", "prog"},
#else
      // A backslash or a colon is a name's own character here.
      {"/tools/back\\slash.exe", "back\\slash"},
      {"/tools/D:prog.exe", "D:prog"},
#endif
  };
  // The path is printed on failure, so the failing case is named.
  for (const auto& c : cases) EXPECT_EQ(ApplicationTitleFromPath(c.path), c.title) << c.path;
}

TEST(ApplicationTitle, FollowsTheRunningProgramFile) {
  // The title comes from the file name of the running test program.
  EXPECT_EQ(ApplicationTitle(), "tonquil_form_handlers_test");
}

TEST(ComposeErrorReport, AddsOneFullStopAndTheTwoSentences) {
  const std::string tail =
      "\r\rPress Ok to ignore and risk data corruption.\rPress Cancel to kill the program.";
  EXPECT_EQ(ComposeErrorReport("Disk Full"), "Disk Full." + tail);
  // No second full stop when the text already ends with one; empty text gets no stop at all.
  EXPECT_EQ(ComposeErrorReport("Already ends."), "Already ends." + tail);
  EXPECT_EQ(ComposeErrorReport(""), tail);
}

}  // namespace
}  // namespace tonquil
