#pragma once

#include <stdexcept>
#include <string>

namespace tonquil {

// Failures after which the desktop program shows its fixed text and ends; the CLI exits 1. The
// texts are kept as the program has always shown them, spelling included.
class FatalError : public std::runtime_error {
 public:
  FatalError(const char* message, std::string fileName)
      : std::runtime_error(message), fileName_(std::move(fileName)) {}
  const std::string& fileName() const noexcept { return fileName_; }

 private:
  std::string fileName_;
};

struct GrayTableOpenError : FatalError {
  explicit GrayTableOpenError(std::string fileName)
      : FatalError("Grayscale.txt open error", std::move(fileName)) {}
};

struct TooManyGrayLevelsError : FatalError {
  explicit TooManyGrayLevelsError(std::string fileName)
      : FatalError("Too much gray levels in grayscale.txt", std::move(fileName)) {}
};

struct GrayTableFormatError : FatalError {
  explicit GrayTableFormatError(std::string fileName)
      : FatalError("grayscale.txt format error", std::move(fileName)) {}
};

struct OutputOpenError : FatalError {
  explicit OutputOpenError(std::string fileName)
      : FatalError("Output file open error", std::move(fileName)) {}
};

}  // namespace tonquil
