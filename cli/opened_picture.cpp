/*
 * Wraps an opened PictureStream as the command line's picture. When the stream offers a strip
 * decoder, size, start and conversion all go through it, and the conversion runs strip by strip on
 * its own thread or on the caller's. Otherwise the whole picture is handed to the converter in one
 * view, and Start does nothing.
 */
#include "cli/opened_picture.h"

#include "cli/streamed_conversion.h"
#include "picture/load_picture.h"
#include "picture/picture_stream.h"

namespace tonquil {
namespace {

class OpenedPicture : public CliPicture {
 public:
  explicit OpenedPicture(std::unique_ptr<PictureStream> stream)
      : stream_(std::move(stream)), decoder_(stream_->strips()) {}

  PictureSize size() const override {
    if (decoder_) return decoder_->size();
    return {stream_->whole().width, stream_->whole().height};
  }

  void Start(PictureSize target) override {
    if (!decoder_) return;
    const PictureSize full = decoder_->size();
    // Only when both sides get smaller is it shrinking: 800x600 to 400x300 is, 800x600 to 400x600
    // is not.
    const bool shrinking = target.width < full.width && target.height < full.height;
    decoder_->Start(target, shrinking);
  }

  void Convert(StripConverter& converter, ConvertOn where) override {
    if (decoder_) {
      if (where == ConvertOn::kOwnThread) {
        ConvertStreamed(*decoder_, converter);
      } else {
        ConvertOnThisThread(*decoder_, converter);
      }
      return;
    }
    converter.Convert(ViewOf(stream_->whole()));
  }

  // A picture with no decoder gives empty text.
  std::string Damage() const override { return decoder_ ? decoder_->Damage() : std::string(); }

 private:
  std::unique_ptr<PictureStream> stream_;
  StripDecoder* decoder_;
};

}  // namespace

std::unique_ptr<CliPicture> OpenPicture(const CliOptions& options, PictureFormat format) {
  if (options.pictureName == kStandardInputName) {
    return std::make_unique<OpenedPicture>(
        PictureStream::Open(FileByteSource::StandardInput{}, format));
  }
  return std::make_unique<OpenedPicture>(PictureStream::Open(options.pictureName, format));
}

}  // namespace tonquil
