#include "cli/conversion_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <optional>

#include "cli/atomic_output.h"
#include "cli/parallel_jobs.h"
#include "cli/table_command.h"
#include "convert/fatal_errors.h"
#include "convert/gray_table.h"
#include "convert/text_writer.h"
#include "picture/picture_load_error.h"
#include "platform/io_error.h"

namespace tonquil {
namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;
constexpr const char* kStandardInputShownName = "standard input";
// Not "Unsupported image format": the picture may well load where more memory is free.
constexpr const char* kOutOfMemory = "out of memory";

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

// Output and error lines from several conversions at once reach the platform one at a time.
class SerializedPlatform : public CliPlatform {
 public:
  explicit SerializedPlatform(CliPlatform& platform) : platform_(platform) {}
  bool WriteOutput(const std::string& text) override {
    std::lock_guard lock(mutex_);
    return platform_.WriteOutput(text);
  }
  void WriteError(const std::string& text) override {
    std::lock_guard lock(mutex_);
    platform_.WriteError(text);
  }
  std::unique_ptr<CliPicture> Load(const CliOptions& options, PictureFormat format) override {
    return platform_.Load(options, format);
  }

 private:
  CliPlatform& platform_;
  std::mutex mutex_;
};

// --jobs N keeps to N threads: a conversion takes a second thread, converting beside its decoding,
// only where the jobs leave it one. Without --jobs, one picture at a time, on two threads.
ConvertOn WhereToConvert(const CliOptions& options, std::size_t sideBySide) {
  if (!options.jobs) return ConvertOn::kOwnThread;
  return static_cast<std::size_t>(*options.jobs) >= 2 * sideBySide ? ConvertOn::kOwnThread
                                                                   : ConvertOn::kDecodingThread;
}

// The picture's darkest and lightest gray at the size it is converted at, from a first reading.
GrayRange MeasureRange(const CliOptions& options, PictureFormat format, CliPlatform& platform,
                       ConvertOn where) {
  const std::unique_ptr<CliPicture> picture = platform.Load(options, format);
  const PictureSize target = ScaledSize(picture->size(), options.width, options.height);
  picture->Start(target);
  GrayRange range;
  StripConverter measuring(picture->size(), target, range);
  picture->Convert(measuring, where);
  return range;
}

// One picture with the table already read; returns the exit code.
int ConvertOnePicture(const CliOptions& options, const GrayLevels& levels, CliPlatform& platform,
                      ConvertOn where) {
  const std::string shownName =
      options.pictureName == kStandardInputName ? kStandardInputShownName : options.pictureName;
  try {
    const PictureFormat format = FormatOf(options);
    if (format == PictureFormat::kUnknown) throw PictureLoadError();
    const GrayRange range =
        options.tone.normalize ? MeasureRange(options, format, platform, where) : GrayRange{};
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
      StripConverter converter(levels, picture->size(), target, *output, options.tone, range);
      picture->Convert(converter, where);
      output->Close();
    };
    if (!options.outputName) {
      writeTo(std::string());
    } else {
      WriteOutputFile(*options.outputName, writeTo);
    }
  } catch (const PictureLoadError& error) {
    return Fail(platform, shownName, error.what());
  } catch (const IoError& error) {
    return Fail(platform, error.fileName(), error.what());
  } catch (const FatalError& error) {
    return Fail(platform, error.fileName(), error.what());
  } catch (const std::bad_alloc&) {
    return Fail(platform, shownName, kOutOfMemory);
  } catch (const std::exception& error) {
    return Fail(platform, std::string(), error.what());
  }
  return 0;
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
  if (!options.outputDirectory) {
    return ConvertOnePicture(options, levels, platform, WhereToConvert(options, 1));
  }

  // Many pictures: each to its own file; one failing leaves the others to go on.
  SerializedPlatform serialized(platform);
  std::atomic<bool> anyFailed{false};
  const int jobs = options.jobs.value_or(1);
  const std::size_t sideBySide =
      std::min<std::size_t>(static_cast<std::size_t>(jobs), options.pictureNames.size());
  const ConvertOn where = WhereToConvert(options, sideBySide);
  RunInParallel(options.pictureNames.size(), jobs, [&](std::size_t i) {
    CliOptions one = options;
    one.pictureName = options.pictureNames[i];
    one.outputName = OutputNameIn(*options.outputDirectory, one.pictureName);
    if (ConvertOnePicture(one, levels, serialized, where) != 0) anyFailed = true;
  });
  return anyFailed ? kFailed : 0;
}

// The run whatever it is, a table command or a conversion; its errors reach RunCli's one catch.
int Run(std::span<const char* const> arguments, CliPlatform& platform) {
  if (!arguments.empty() && std::string_view(arguments.front()) == "table") {
    return RunTableCommand(arguments.subspan(1), platform);
  }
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
  return Convert(commandLine.options, platform);
}

}  // namespace

int RunCli(std::span<const char* const> arguments, CliPlatform& platform) {
  try {
    return Run(arguments, platform);
  } catch (const IoError& error) {
    return Fail(platform, error.fileName(), error.what());
  } catch (const FatalError& error) {
    return Fail(platform, error.fileName(), error.what());
  } catch (const std::bad_alloc&) {
    return Fail(platform, std::string(), kOutOfMemory);
  } catch (const std::exception& error) {
    return Fail(platform, std::string(), error.what());
  }
}

}  // namespace tonquil
