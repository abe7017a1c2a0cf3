#include "cli/conversion_run.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/atomic_output.h"
#include "cli/cli_failure.h"
#include "cli/output_over_input.h"
#include "cli/parallel_jobs.h"
#include "cli/table_search.h"
#include "convert/gray_table.h"
#include "convert/text_writer.h"
#include "picture/picture_load_error.h"

namespace tonquil {
namespace {

// The width to convert at: --width, or on a terminal the width that fits it, never wider than
// the picture.
std::optional<std::int64_t> WidthFor(const CliOptions& options, PictureSize full) {
  if (options.fitWidth && full.width > *options.fitWidth) return options.fitWidth;
  return options.width;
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

// The size the picture's text art gets, refused before anything is opened or made at that size.
PictureSize TargetSize(PictureSize picture, const CliOptions& options) {
  const PictureSize target = ScaledSize(picture, WidthFor(options, picture), options.height);
  if (target.width <= kMaxScaledSide && target.height <= kMaxScaledSide) return target;
  // Fitting a terminal only ever shrinks, so one of the two was given.
  const std::string given = options.width
                                ? "--width " + std::to_string(*options.width)
                                : "--height " + std::to_string(options.height.value_or(0));
  throw TextArtTooLarge(given + " would make the text art " + std::to_string(target.width) + " x " +
                        std::to_string(target.height) + "; a side may be at most " +
                        std::to_string(kMaxScaledSide));
}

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
  const PictureSize target = TargetSize(picture->size(), options);
  picture->Start(target);
  GrayRange range;
  StripConverter measuring(picture->size(), target, range);
  picture->Convert(measuring, where);
  return range;
}

// One picture with the table already read; returns the exit code.
int ConvertOnePicture(const CliOptions& options, const GrayLevels& levels, CliPlatform& platform,
                      ConvertOn where) {
  const std::string shownName = ShownPictureName(options.pictureName);
  try {
    const PictureFormat format = FormatOf(options);
    // Standard input without --format is told by its first bytes.
    const bool toldByBytes = options.pictureName == kStandardInputName && !options.format;
    if (format == PictureFormat::kUnknown && !toldByBytes) throw PictureLoadError();
    const GrayRange range =
        options.tone.normalize ? MeasureRange(options, format, platform, where) : GrayRange{};
    const std::unique_ptr<CliPicture> picture = platform.Load(options, format);
    const PictureSize target = TargetSize(picture->size(), options);
    picture->Start(target);
    const auto writeTo = [&](NativeFile file) {
      TextWriter output(file);
      // On any failure the writer goes without handing over more.
      // Started, a decoder may give fewer rows than the header said (a reduced JPEG decode).
      output.SetLineEnd(options.lineEnd);
      StripConverter converter(levels, picture->size(), target, output, options.tone, range);
      picture->Convert(converter, where);
      if (options.strict && !picture->Damage().empty()) {
        throw DamagedPictureError(picture->Damage());
      }
      output.Close();
    };
    if (!options.outputName) {
      writeTo(StandardOutput());
    } else {
      WriteOutputFile(*options.outputName, writeTo);
    }
    // Converted all the same, as the window converts it: said once the text art is out.
    if (const std::string damage = picture->Damage(); !damage.empty()) {
      Fail(platform, shownName, damage);
    }
  } catch (...) {
    // A batch says each picture's failure and goes on with the others.
    return ExitCodeOfFailure(platform, {.pictureName = options.pictureName, .font = {}});
  }
  return 0;
}

// The complaint about an output of the run that is its table or one of its pictures.
std::optional<std::string> OutputReplacingInput(const CliOptions& options) {
  std::vector<ReadFile> inputs{{"the table", options.tableName}};
  std::vector<std::string> outputs;
  const auto addPicture = [&](const std::string& picture) {
    if (picture != kStandardInputName) inputs.push_back({"the picture", picture});
  };
  if (options.outputDirectory) {
    for (const std::string& picture : options.pictureNames) {
      addPicture(picture);
      outputs.push_back(OutputNameIn(*options.outputDirectory, picture));
    }
  } else {
    addPicture(options.pictureName);
    if (options.outputName) outputs.push_back(*options.outputName);
  }
  return OutputOverInput(outputs, inputs);
}

int Convert(const CliOptions& options, CliPlatform& platform) {
  // Before anything is read or written: a batch with one such output does none of its work.
  if (const std::optional<std::string> problem = OutputReplacingInput(options)) {
    platform.WriteError("tonquil-cli: " + *problem + "\n");
    return kWrongUsage;
  }
  // Conversions started side by side (a batch, xargs -P) read one table at once; a program
  // that holds it alone, or writes it, still refuses it.
  const GrayLevels levels =
      LoadGrayTable(options.tableName, TextReader::kDefaultBufferSize, OpenFor::kReadingShared);
  if (!options.outputDirectory) {
    return ConvertOnePicture(options, levels, platform, WhereToConvert(options, 1));
  }

  // Many pictures: each to its own file; one failing leaves the others to go on. Exit 2 only
  // where every failure was a picture too large for the size asked.
  SerializedPlatform serialized(platform);
  std::atomic<bool> anyFailed{false};
  std::atomic<bool> anyTooLarge{false};
  const int jobs = options.jobs.value_or(1);
  const std::size_t sideBySide =
      std::min<std::size_t>(static_cast<std::size_t>(jobs), options.pictureNames.size());
  const ConvertOn where = WhereToConvert(options, sideBySide);
  RunInParallel(options.pictureNames.size(), jobs, [&](std::size_t i) {
    CliOptions one = options;
    one.pictureName = options.pictureNames[i];
    one.outputName = OutputNameIn(*options.outputDirectory, one.pictureName);
    const int exitCode = ConvertOnePicture(one, levels, serialized, where);
    if (exitCode == kWrongUsage) {
      anyTooLarge = true;
    } else if (exitCode != 0) {
      anyFailed = true;
    }
  });
  if (anyFailed) return kFailed;
  return anyTooLarge ? kWrongUsage : 0;
}

}  // namespace

int ConvertPictures(CliOptions options, CliPlatform& platform) {
  if (options.format && FormatOf(options) == PictureFormat::kUnknown) {
    return WrongUsage(platform,
                      "--format '" + *options.format + "' is none of the extensions below");
  }
  if (!options.tableGiven) {
    const std::optional<std::string> table = FindTable();
    if (!table) return Fail(platform, std::string(), NoTableText());
    options.tableName = *table;
  }
  // A terminal shows the picture at its width, rather than lines far longer than its own.
  if (!options.width && !options.height && !options.fullSize && !options.outputName &&
      !options.outputDirectory) {
    if (const int columns = platform.TerminalWidth(); columns > 0) {
      options.fitWidth = std::max(1, columns / 2);  // two characters a pixel
    }
  }

  return Convert(options, platform);
}

}  // namespace tonquil
