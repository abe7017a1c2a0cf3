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
#include <memory>
#include <span>
#include <string>

#include "conversion_run.h"
#include "load_picture.h"
#include "standard_descriptors.h"
#include "streamed_conversion.h"
#include "strip_decoder.h"

namespace {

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
class Picture : public tonquil::CliPicture {
 public:
  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  ~Picture() override {
    if (fd > STDERR_FILENO) close(fd);
  }

  tonquil::PictureSize size() const override {
    if (decoder) return decoder->size();
    return {whole.width(), whole.height()};
  }

  void Start(tonquil::PictureSize target) override {
    if (decoder) {
      const tonquil::PictureSize full = decoder->size();
      const bool shrinking = target.width < full.width && target.height < full.height;
      decoder->Start(target, shrinking);
    }
  }

  void Convert(tonquil::StripConverter& converter) override {
    if (decoder) {
      tonquil::ConvertStreamed(*decoder, converter);
      return;
    }
    converter.Convert(tonquil::ViewOf(whole));
  }

  std::unique_ptr<tonquil::InputStream> input;
  std::unique_ptr<tonquil::StripDecoder> decoder;
  QImage whole;
  int fd = -1;
};

// Throws PictureLoadError when the picture does not load.
void Open(const tonquil::CliOptions& options, tonquil::PictureFormat format, Picture& picture) {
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
  picture.whole = LoadWhole(options, format, QByteArray());
}

class LinuxPlatform : public tonquil::CliPlatform {
 public:
  bool WriteOutput(const std::string& text) override {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0;
  }
  void WriteError(const std::string& text) override { std::fputs(text.c_str(), stderr); }
  std::unique_ptr<tonquil::CliPicture> Load(const tonquil::CliOptions& options,
                                            tonquil::PictureFormat format) override {
    auto picture = std::make_unique<Picture>();
    Open(options, format, *picture);
    return picture;
  }
};

}  // namespace

int main(int argc, char** argv) {
  tonquil::ReserveStandardDescriptors();
  // Past a file size limit, write() must fail with EFBIG ("Disk Full") instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);
  qInstallMessageHandler(DiscardQtMessage);
  LinuxPlatform platform;
  return tonquil::RunCli(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0), platform);
}
