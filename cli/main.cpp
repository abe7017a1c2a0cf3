#include <QFile>
#include <QImage>
#include <QtGlobal>
#include <csignal>
#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "atomic_output.h"
#include "convert_picture.h"
#include "fatal_errors.h"
#include "gray_table.h"
#include "io_error.h"
#include "load_picture.h"
#include "options.h"
#include "standard_descriptors.h"

namespace {

constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

// Qt's decoders explain their failures on standard error; the CLI's own line is the only one.
void DiscardQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

int Fail(const std::string& fileName, const char* text) {
  std::string line = "tonquil-cli: ";
  if (!fileName.empty()) line += fileName + ": ";
  line += text;
  line += '\n';
  std::fputs(line.c_str(), stderr);
  return kFailed;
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

  QImage picture;
  try {
    picture = tonquil::LoadPicture(QFile::decodeName(options.pictureName.c_str()));
  } catch (const tonquil::PictureLoadError& error) {
    return Fail(options.pictureName, error.what());
  }
  const tonquil::PixelView view = tonquil::ViewOf(picture);

  if (!options.outputName) {
    tonquil::ConvertPicture(view, levels, std::string());
  } else {
    tonquil::WriteOutputFile(*options.outputName, [&](const std::string& fileName) {
      tonquil::ConvertPicture(view, levels, fileName);
    });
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
      std::fputs(("tonquil-cli: " + commandLine.problem + "\n" + tonquil::UsageText()).c_str(),
                 stderr);
      return kWrongUsage;
    case tonquil::CliAction::kConvert:
      break;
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
