#include "cli/conversion_run.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/ansi_output.h"
#include "cli/atomic_output.h"
#include "cli/cli_failure.h"
#include "cli/font_ink.h"
#include "cli/html_output.h"
#include "cli/output_over_input.h"
#include "cli/parallel_jobs.h"
#include "cli/png_output.h"
#include "cli/table_search.h"
#include "convert/gray_table.h"
#include "convert/text_writer.h"
#include "picture/picture_limits.h"
#include "picture/picture_load_error.h"
#include "platform/environment.h"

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

// A PNG drawn from text art holds far more pixels than the art has codes: the limit of pictures
// holds for it too.
void RefuseTooLargePng(PictureSize codes, const FontInk& font) {
  const PictureSize png = PngSizeFor(codes, font);
  if (FitsPictureLimit(png.width, png.height)) return;
  throw TextArtTooLarge("the PNG would be " + std::to_string(png.width) + " x " +
                        std::to_string(png.height) + " pixels; a picture may have at most " +
                        std::to_string(kMaxPicturePixels));
}

// The output of a kind other than text, over the writer of its file.
std::unique_ptr<ArtOutput> MakeArtOutput(const CliOptions& options, TextWriter& output,
                                         std::optional<FontInk>& font) {
  switch (options.kind) {
    case ArtKind::kPng:
      return MakePngOutput(output, *font, options.colour);
    case ArtKind::kAnsi: {
      const std::optional<std::string> colorterm = EnvironmentVariable("COLORTERM");
      return MakeAnsiOutput(output, AnsiColoursFor(colorterm ? colorterm->c_str() : nullptr));
    }
    case ArtKind::kHtml: {
      HtmlLook look;
      look.colour = options.colour;
      look.fontSizePx = options.fontSize;
      // Given a font, the page names its family and makes each cell the one the PNG draws.
      if (font) {
        look.fontFamily = font->familyName();
        look.cellWidthPx = font->advance();
        look.cellHeightPx = font->lineHeight();
      }
      return MakeHtmlOutput(output, look);
    }
    case ArtKind::kText:
      break;
  }
  throw std::logic_error("no output of this kind");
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
    // Each conversion its own: a font's drawing keeps its glyphs as it goes.
    std::optional<FontInk> font;
    if (options.font) font.emplace(*options.font, options.fontSize);
    if (options.kind == ArtKind::kPng) RefuseTooLargePng(target, *font);
    picture->Start(target);
    const auto writeTo = [&](NativeFile file) {
      TextWriter output(file);
      // On any failure the writer goes without handing over more.
      // Started, a decoder may give fewer rows than the header said (a reduced JPEG decode).
      output.SetLineEnd(options.lineEnd);
      const auto refuseDamaged = [&] {
        if (options.strict && !picture->Damage().empty()) {
          throw DamagedPictureError(picture->Damage());
        }
      };
      if (options.kind == ArtKind::kText) {
        StripConverter converter(levels, picture->size(), target, output, options.tone, range);
        picture->Convert(converter, where);
        refuseDamaged();
      } else {
        const std::unique_ptr<ArtOutput> art = MakeArtOutput(options, output, font);
        art->Start(target);
        StripConverter converter(levels, picture->size(), target, *art, options.tone, range);
        picture->Convert(converter, where);
        refuseDamaged();
        art->Finish();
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
  if (options.font) inputs.push_back({"the font", *options.font});
  std::vector<std::string> outputs;
  const auto addPicture = [&](const std::string& picture) {
    if (picture != kStandardInputName) inputs.push_back({"the picture", picture});
  };
  if (options.outputDirectory) {
    for (const std::string& picture : options.pictureNames) {
      addPicture(picture);
      outputs.push_back(OutputNameIn(*options.outputDirectory, picture, options.kind));
    }
  } else {
    addPicture(options.pictureName);
    if (options.outputName) outputs.push_back(*options.outputName);
  }
  return OutputOverInput(outputs, inputs);
}

int ConvertEach(const CliOptions& options, const GrayLevels& levels, CliPlatform& platform);

// Why `font` cannot draw every code of the table, if it cannot.
std::optional<std::string> GlyphMissing(FontInk& font, const GrayLevels& levels) {
  for (std::int32_t level = 0; level <= levels.MaxLevel; ++level) {
    for (const char byte : levels.GrayTable[static_cast<std::size_t>(level)].bytes) {
      if (font.Draws(byte)) continue;
      const auto value = static_cast<unsigned char>(byte);
      char shown[16];
      if (value > 0x20 && value < 0x7F) {
        std::snprintf(shown, sizeof shown, "'%c'", byte);
      } else {
        std::snprintf(shown, sizeof shown, "byte 0x%02X", value);
      }
      return std::string("the font has no glyph for ") + shown +
             ", which a code of the table holds";
    }
  }
  return std::nullopt;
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
  // A font that cannot draw is said once, before any picture is read.
  CliOptions drawn = options;
  if (options.font) {
    try {
      FontInk font(*options.font, options.fontSize);
      if (options.kind == ArtKind::kPng) {
        if (const std::optional<std::string> missing = GlyphMissing(font, levels)) {
          throw FontError(*missing);
        }
      }
      // Found once by its name: every picture draws with the same file.
      drawn.font = font.fileName();
    } catch (...) {
      return ExitCodeOfFailure(platform, {.pictureName = {}, .font = options.font});
    }
  }
  return ConvertEach(drawn, levels, platform);
}

// The pictures of the run, one or many, with the table read and the font found.
int ConvertEach(const CliOptions& options, const GrayLevels& levels, CliPlatform& platform) {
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
    one.outputName = OutputNameIn(*options.outputDirectory, one.pictureName, options.kind);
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
  const bool toStandardOutput = !options.outputName && !options.outputDirectory;
  if (options.kind == ArtKind::kPng && toStandardOutput && platform.TerminalWidth() > 0) {
    return WrongUsage(platform,
                      "a PNG is not for a terminal: give --output FILE or send it to a file");
  }
  // A terminal shows the picture at its width, rather than lines far longer than its own.
  const bool shownAsText = options.kind == ArtKind::kText || options.kind == ArtKind::kAnsi;
  if (!options.width && !options.height && !options.fullSize && toStandardOutput && shownAsText) {
    if (const int columns = platform.TerminalWidth(); columns > 0) {
      options.fitWidth = std::max(1, columns / 2);  // two characters a pixel
    }
  }

  return Convert(options, platform);
}

}  // namespace tonquil
