#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "cli/cli_platform.h"

namespace tonquil {

// tonquil-cli's exit codes besides 0.
inline constexpr int kFailed = 1;
inline constexpr int kWrongUsage = 2;

// The failures of tonquil-cli's own, beside those of the engine (convert/fatal_errors.h), of
// the files (IoError), of the pictures (PictureLoadError) and of the fonts (FontError).
//
// A side worked out from --width or --height alone may come out past what the options allow (a
// very wide picture given a height): the command asks too much of this picture. Exits 2.
struct TextArtTooLarge : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A damaged picture under --strict; what() is what the decoder filled in.
struct DamagedPictureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes "tonquil-cli: FILE: TEXT" (without "FILE: " when `fileName` is empty) on standard
// error; returns kFailed.
int Fail(CliPlatform& platform, const std::string& fileName, const std::string& text);

// Writes the usage problem and the pointer to --help on standard error; returns kWrongUsage.
int WrongUsage(CliPlatform& platform, const std::string& problem);

// The picture as the lines name it: "-" is "standard input".
std::string ShownPictureName(const std::string& pictureName);

// What the failing step worked on, so that its line names it.
struct FailingStep {
  std::string pictureName;          // the picture converted ("-": standard input); empty if none
  std::optional<std::string> font;  // the font measured in, as it was given
};

// The exception being handled, said in its one line on standard error; returns the exit code.
// Call it only inside a catch block; an exception that is not a std::exception goes on.
//
// - A picture that does not load: why, where the system can tell.
// - An output that cannot be opened: why, where the system can tell; a failed write names its
//   file, or for standard output what became of it.
// - A table that cannot be opened: why, where the system can tell. The table's messages name the
//   default "grayscale.txt" already, so only another table's name goes before them.
// - Running out of memory is "out of memory", not the picture's fault.
int ExitCodeOfFailure(CliPlatform& platform, const FailingStep& step);

}  // namespace tonquil
