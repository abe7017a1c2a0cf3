#pragma once

#include <memory>
#include <string>

#include "cli/options.h"
#include "cli/strip_converter.h"
#include "convert/area_scaler.h"
#include "picture/picture_format.h"
#include "platform/file_problem.h"

namespace tonquil {

// Where a picture decoded in strips is converted: on a thread of its own beside the decoding, or
// on the decoding's own thread where --jobs leaves it no second one.
enum class ConvertOn { kOwnThread, kDecodingThread };

// A picture as far as it is read before the conversion starts: at least its size is known.
class CliPicture {
 public:
  virtual ~CliPicture() = default;
  // The size of the strips it gives, which Start may make smaller than the picture.
  virtual PictureSize size() const = 0;
  // Told the size the text art will have before any output is opened.
  virtual void Start(PictureSize target) = 0;
  // Hands the whole picture to `converter` in strips, top to bottom.
  virtual void Convert(StripConverter& converter, ConvertOn where) = 0;
  // After Convert: what the decoder filled in for a damaged picture; empty when undamaged.
  virtual std::string Damage() const { return {}; }
};

// What tonquil-cli needs from the system it runs on; tests give it one of their own.
class CliPlatform {
 public:
  virtual ~CliPlatform() = default;
  // False when the text did not all get there.
  virtual bool WriteOutput(const std::string& text) = 0;
  virtual void WriteError(const std::string& text) = 0;
  // The picture named by `options` (standard input for "-"), in `format`, which is known.
  // Throws PictureLoadError when it does not load.
  virtual std::unique_ptr<CliPicture> Load(const CliOptions& options, PictureFormat format) = 0;
  // The width of the terminal that standard output is, in columns; 0 when it is none.
  virtual int TerminalWidth() { return 0; }
  // Why a file could not be read or written, or standard output (an empty name) took no more,
  // where the system can tell: kNone otherwise.
  virtual FileProblem WhyNotReadable(const std::string&) { return FileProblem::kNone; }
  virtual FileProblem WhyNotWritable(const std::string&) { return FileProblem::kNone; }
};

}  // namespace tonquil
