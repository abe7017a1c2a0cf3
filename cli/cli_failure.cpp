/*
 * Turns the failure being handled into its one line on standard error and an exit code.
 * ExitCodeOfFailure rethrows the current exception and sorts it by type, from the most specific to
 * the FatalError and std::exception catch-alls. Each branch chooses which name goes before the
 * message and, through the platform's WhyNotReadable or WhyNotWritable, may add why the system
 * refused a file. Every line goes out through Fail, which returns kFailed; within
 * ExitCodeOfFailure only TextArtTooLarge returns kWrongUsage instead.
 */
#include "cli/cli_failure.h"

#include <new>

#include "cli/file_problem_text.h"
#include "cli/font_ink.h"
#include "convert/fatal_errors.h"
#include "convert/gray_table.h"
#include "picture/picture_load_error.h"
#include "platform/io_error.h"

namespace tonquil {
namespace {

constexpr const char* kStandardInputShownName = "standard input";
constexpr const char* kStandardOutputShownName = "standard output";
// Not "Unsupported image format": the picture may well load where more memory is free.
constexpr const char* kOutOfMemory = "out of memory";

// A write that failed: on standard output, what became of it where the system can tell.
int FailWriting(CliPlatform& platform, const IoError& error) {
  // A failed write that carries a file name names that file; an empty name means standard output.
  if (!error.fileName().empty()) return Fail(platform, error.fileName(), error.what());
  const FileProblem problem = platform.WhyNotWritable(std::string());
  if (problem == FileProblem::kNone) return Fail(platform, std::string(), error.what());
  return Fail(platform, kStandardOutputShownName, FileProblemText(problem, error.what()));
}

int FailOnTable(CliPlatform& platform, const FatalError& error) {
  // The default table's messages already name it. So an error on "grayscale.txt" gives
  // "tonquil-cli: TEXT", while one on "mine.txt" gives "tonquil-cli: mine.txt: TEXT".
  const bool isDefault = error.fileName() == kGrayTableFileName;
  return Fail(platform, isDefault ? std::string() : error.fileName(), error.what());
}

}  // namespace

std::string ShownPictureName(const std::string& pictureName) {
  return pictureName == kStandardInputName ? kStandardInputShownName : pictureName;
}

int Fail(CliPlatform& platform, const std::string& fileName, const std::string& text) {
  // For example, ("a.png", "bad") gives "tonquil-cli: a.png: bad"; ("", "bad") gives "tonquil-cli:
  // bad".
  platform.WriteError("tonquil-cli: " + (fileName.empty() ? "" : fileName + ": ") + text + "\n");
  return kFailed;
}

int WrongUsage(CliPlatform& platform, const std::string& problem) {
  platform.WriteError("tonquil-cli: " + problem + "\n" + kTryHelp);
  return kWrongUsage;
}

int ExitCodeOfFailure(CliPlatform& platform, const FailingStep& step) {
  const std::string shownName = ShownPictureName(step.pictureName);
  try {
    // Rethrowing outside a catch block calls std::terminate. An exception not derived from
    // std::exception passes through every handler below.
    throw;
  } catch (const TextArtTooLarge& error) {
    Fail(platform, shownName, error.what());
    // Fail's kFailed is dropped: exit 2 lets a batch tell a too-large picture from other failures.
    return kWrongUsage;
  } catch (const PictureLoadError& error) {
    // An empty name or "-" has no file the system could be asked about.
    const bool fromFile = !step.pictureName.empty() && step.pictureName != kStandardInputName;
    const FileProblem problem =
        fromFile ? platform.WhyNotReadable(step.pictureName) : FileProblem::kNone;
    return Fail(platform, shownName, FileProblemText(problem, error.what()));
  } catch (const DamagedPictureError& error) {
    return Fail(platform, shownName, error.what());
  } catch (const IoError& error) {
    return FailWriting(platform, error);
  } catch (const OutputOpenError& error) {
    return Fail(platform, error.fileName(),
                FileProblemText(platform.WhyNotWritable(error.fileName()), error.what()));
  } catch (const GrayTableOpenError& error) {
    const FileProblem problem = platform.WhyNotReadable(error.fileName());
    // With a known reason, the reason alone is the text, under the table's own name even for the
    // default table.
    if (problem != FileProblem::kNone)
      return Fail(platform, error.fileName(), FileProblemText(problem, ""));
    return FailOnTable(platform, error);
  } catch (const TooManyGrayLevelsError& error) {
    return FailOnTable(platform, error);
  } catch (const GrayTableFormatError& error) {
    return FailOnTable(platform, error);
  } catch (const FatalError& error) {
    return Fail(platform, error.fileName(), error.what());
  } catch (const FontError& error) {
    return Fail(platform, step.font.value_or(std::string()), error.what());
  } catch (const std::bad_alloc&) {
    return Fail(platform, shownName, kOutOfMemory);
  } catch (const std::exception& error) {
    return Fail(platform, std::string(), error.what());
  }
}

}  // namespace tonquil
