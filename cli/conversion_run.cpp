#include "conversion_run.h"

#include <exception>
#include <optional>

#include "atomic_output.h"
#include "fatal_errors.h"
#include "gray_table.h"
#include "io_error.h"
#include "picture_load_error.h"
#include "text_writer.h"

namespace tonquil {
namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;
constexpr const char* kStandardInputShownName = "standard input";

int Fail(CliPlatform& platform, const std::string& fileName, const char* text) {
  std::string line = "tonquil-cli: ";
  if (!fileName.empty()) line += fileName + ": ";
  line += text;
  line += '\n';
  platform.WriteError(line);
  return kFailed;
}

int WrongUsage(CliPlatform& platform, const std::string& problem) {
  platform.WriteError("tonquil-cli: " + problem + "\n" + UsageText());
  return kWrongUsage;
}

PictureFormat FormatOf(const CliOptions& options) {
  if (options.format) {
    // Only an extension itself: "-..png" would still end in "png".
    if (options.format->find_first_of("./") != std::string::npos) return PictureFormat::kUnknown;
    return FormatOfFileName("-." + *options.format);
  }
  return FormatOfFileName(options.pictureName);
}

int Convert(const CliOptions& options, CliPlatform& platform) {
  GrayLevels levels;
  try {
    // Conversions started side by side (a batch, xargs -P) read one table at once; a program
    // that holds it alone, or writes it, still refuses it.
    levels =
        LoadGrayTable(options.tableName, TextReader::kDefaultBufferSize, OpenFor::kReadingShared);
  } catch (const FatalError& error) {
    // The table's messages already name the default file.
    const bool isDefault = options.tableName == kGrayTableFileName;
    return Fail(platform, isDefault ? std::string() : options.tableName, error.what());
  }

  const std::string shownName =
      options.pictureName == kStandardInputName ? kStandardInputShownName : options.pictureName;
  try {
    const PictureFormat format = FormatOf(options);
    if (format == PictureFormat::kUnknown) throw PictureLoadError();
    const std::unique_ptr<CliPicture> picture = platform.Load(options, format);
    const PictureSize full = picture->size();
    const PictureSize target = ScaledSize(full, options.width, options.height);
    picture->Start(target);
    const auto writeTo = [&](const std::string& fileName) {
      std::optional<TextWriter> output;
      try {
        output.emplace(fileName);
      } catch (const IoError&) {
        throw OutputOpenError(fileName);
      }
      // On any failure the writer's destructor closes the file without handing over more.
      // Started, a decoder may give fewer rows than the header said (a reduced JPEG decode).
      StripConverter converter(levels, picture->size(), target, *output);
      picture->Convert(converter);
      output->Close();
    };
    if (!options.outputName) {
      writeTo(std::string());
    } else {
      WriteOutputFile(*options.outputName, writeTo);
    }
  } catch (const PictureLoadError& error) {
    return Fail(platform, shownName, error.what());
  }
  return 0;
}

}  // namespace

int RunCli(std::span<const char* const> arguments, CliPlatform& platform) {
  const CommandLine commandLine = ParseCommandLine(arguments);
  switch (commandLine.action) {
    case CliAction::kHelp:
      return platform.WriteOutput(UsageText())
                 ? 0
                 : Fail(platform, std::string(), "cannot write the help");
    case CliAction::kVersion:
      return platform.WriteOutput("tonquil-cli " TONQUIL_VERSION "\n")
                 ? 0
                 : Fail(platform, std::string(), "cannot write the version");
    case CliAction::kUsageError:
      return WrongUsage(platform, commandLine.problem);
    case CliAction::kConvert:
      break;
  }
  if (commandLine.options.format && FormatOf(commandLine.options) == PictureFormat::kUnknown) {
    return WrongUsage(
        platform, "--format '" + *commandLine.options.format + "' is none of the extensions below");
  }

  try {
    return Convert(commandLine.options, platform);
  } catch (const IoError& error) {
    return Fail(platform, error.fileName(), error.what());
  } catch (const FatalError& error) {
    return Fail(platform, error.fileName(), error.what());
  } catch (const std::exception& error) {
    return Fail(platform, std::string(), error.what());
  }
}

}  // namespace tonquil
