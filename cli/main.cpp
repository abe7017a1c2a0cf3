#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QtGlobal>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "area_scaler.h"
#include "atomic_output.h"
#include "fatal_errors.h"
#include "gray_table.h"
#include "io_error.h"
#include "load_picture.h"
#include "options.h"
#include "picture_format.h"
#include "standard_descriptors.h"
#include "strip_converter.h"
#include "text_writer.h"

#ifdef TONQUIL_STREAMED_DECODING
#include "streamed_conversion.h"
#include "strip_decoder.h"
#endif

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;
constexpr const char* kStandardInputShownName = "standard input";

// Qt's decoders explain their failures on standard error; the CLI's own line is the only one.
void DiscardQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Qt leaves libpng's default handlers in place, which print to standard error themselves: while
// a whole picture decodes, standard error leads nowhere.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
    if (saved_ < 0) return;
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) {
      dup2(nowhere, STDERR_FILENO);
      close(nowhere);
    }
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

int Fail(const std::string& fileName, const char* text) {
  std::string line = "tonquil-cli: ";
  if (!fileName.empty()) line += fileName + ": ";
  line += text;
  line += '\n';
  std::fputs(line.c_str(), stderr);
  return kFailed;
}

int WrongUsage(const std::string& problem) {
  std::fputs(("tonquil-cli: " + problem + "\n" + tonquil::UsageText()).c_str(), stderr);
  return kWrongUsage;
}

tonquil::PictureFormat FormatOf(const tonquil::CliOptions& options) {
  if (options.format) {
    // Only an extension itself: "-..png" would still end in "png".
    if (options.format->find_first_of("./") != std::string::npos) {
      return tonquil::PictureFormat::kUnknown;
    }
    return tonquil::FormatOfFileName("-." + *options.format);
  }
  return tonquil::FormatOfFileName(options.pictureName);
}

// The rest of a descriptor's bytes after `start`, for the whole-picture decoders, which seek.
QByteArray ReadToEnd(int fd, QByteArray start) {
  char block[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return start;
    start.append(block, got);
  }
}

QImage LoadWhole(const tonquil::CliOptions& options, tonquil::PictureFormat format,
                 const QByteArray& readSoFar) {
  QuietStandardError quiet;
  if (options.pictureName != tonquil::kStandardInputName) {
    return tonquil::LoadPicture(QFile::decodeName(options.pictureName.c_str()));
  }
  QByteArray bytes = ReadToEnd(STDIN_FILENO, readSoFar);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return tonquil::LoadPicture(buffer, format);
}

// The picture to convert: a decoder that has read the header, or the whole picture.
struct Picture {
#ifdef TONQUIL_STREAMED_DECODING
  std::unique_ptr<tonquil::InputStream> input;
  std::unique_ptr<tonquil::StripDecoder> decoder;
#endif
  QImage whole;
  int fd = -1;

  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() {
    if (fd > STDERR_FILENO) close(fd);
  }

  tonquil::PictureSize size() const {
#ifdef TONQUIL_STREAMED_DECODING
    if (decoder) return decoder->size();
#endif
    return {whole.width(), whole.height()};
  }
};

// Throws PictureLoadError when the picture does not load.
void Load(const tonquil::CliOptions& options, Picture& picture) {
  const tonquil::PictureFormat format = FormatOf(options);
  if (format == tonquil::PictureFormat::kUnknown) throw tonquil::PictureLoadError();
#ifdef TONQUIL_STREAMED_DECODING
  if (format == tonquil::PictureFormat::kJpeg || format == tonquil::PictureFormat::kPng) {
    const bool fromInput = options.pictureName == tonquil::kStandardInputName;
    picture.fd = fromInput ? STDIN_FILENO : open(options.pictureName.c_str(), O_RDONLY | O_CLOEXEC);
    if (picture.fd < 0) throw tonquil::PictureLoadError();
    picture.input = std::make_unique<tonquil::InputStream>(picture.fd);
    picture.decoder = format == tonquil::PictureFormat::kJpeg
                          ? tonquil::MakeJpegStripDecoder(*picture.input)
                          : tonquil::MakePngStripDecoder(*picture.input);
    if (picture.decoder->ReadHeader()) {
      picture.input->Forget();
      return;
    }
    // A variant the strips do not handle: the whole-picture decoder starts again from the top.
    picture.decoder.reset();
    const auto& kept = picture.input->kept();
    picture.whole = LoadWhole(options, format,
                              fromInput ? QByteArray(reinterpret_cast<const char*>(kept.data()),
                                                     static_cast<qsizetype>(kept.size()))
                                        : QByteArray());
    return;
  }
#endif
  picture.whole = LoadWhole(options, format, QByteArray());
}

void Write(Picture& picture, const tonquil::GrayLevels& levels, tonquil::PictureSize target,
           tonquil::TextWriter& output) {
  tonquil::StripConverter converter(levels, picture.size(), target, output);
#ifdef TONQUIL_STREAMED_DECODING
  if (picture.decoder) {
    tonquil::ConvertStreamed(*picture.decoder, converter);
    return;
  }
#endif
  converter.Convert(tonquil::ViewOf(picture.whole));
}

int Convert(const tonquil::CliOptions& options) {
  tonquil::GrayLevels levels;
  try {
    levels = tonquil::LoadGrayTable(options.tableName);
  } catch (const tonquil::FatalError& error) {
    // The table's messages already name the default file.
    const bool isDefault = options.tableName == tonquil::kGrayTableFileName;
    return Fail(isDefault ? std::string() : options.tableName, error.what());
  }

  const std::string shownName = options.pictureName == tonquil::kStandardInputName
                                    ? kStandardInputShownName
                                    : options.pictureName;
  try {
    Picture picture;
    Load(options, picture);
    const tonquil::PictureSize full = picture.size();
    const tonquil::PictureSize target = tonquil::ScaledSize(full, options.width, options.height);
#ifdef TONQUIL_STREAMED_DECODING
    if (picture.decoder) {
      const bool shrinking = target.width < full.width && target.height < full.height;
      picture.decoder->Start(target, shrinking);
    }
#endif
    const auto writeTo = [&](const std::string& fileName) {
      std::optional<tonquil::TextWriter> output;
      try {
        output.emplace(fileName);
      } catch (const tonquil::IoError&) {
        throw tonquil::OutputOpenError(fileName);
      }
      // On any failure the writer's destructor closes the file without handing over more.
      Write(picture, levels, target, *output);
      output->Close();
    };
    if (!options.outputName) {
      writeTo(std::string());
    } else {
      tonquil::WriteOutputFile(*options.outputName, writeTo);
    }
  } catch (const tonquil::PictureLoadError& error) {
    return Fail(shownName, error.what());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tonquil::ReserveStandardDescriptors();
  // Past a file size limit, write() must fail with EFBIG ("Disk Full") instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);
  qInstallMessageHandler(DiscardQtMessage);

  const tonquil::CommandLine commandLine =
      tonquil::ParseCommandLine(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
  switch (commandLine.action) {
    case tonquil::CliAction::kHelp:
      std::fputs(tonquil::UsageText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : Fail(std::string(), "cannot write the help");
    case tonquil::CliAction::kVersion:
      std::fputs("tonquil-cli " TONQUIL_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 ? 0 : Fail(std::string(), "cannot write the version");
    case tonquil::CliAction::kUsageError:
      return WrongUsage(commandLine.problem);
    case tonquil::CliAction::kConvert:
      break;
  }
  if (commandLine.options.format &&
      FormatOf(commandLine.options) == tonquil::PictureFormat::kUnknown) {
    return WrongUsage("--format '" + *commandLine.options.format +
                      "' is none of the extensions below");
  }

  try {
    return Convert(commandLine.options);
  } catch (const tonquil::IoError& error) {
    return Fail(error.fileName(), error.what());
  } catch (const tonquil::FatalError& error) {
    return Fail(error.fileName(), error.what());
  } catch (const std::exception& error) {
    return Fail(std::string(), error.what());
  }
}
