#include "cli/opened_picture.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "cli/streamed_conversion.h"
#include "picture/file_byte_source.h"
#include "picture/format_signature.h"
#include "picture/load_picture.h"
#include "picture/strip_decoder.h"

namespace tonquil {
namespace {

// Bytes already taken from a source, then the rest of it: how a whole-picture decoder starts
// from the top of standard input after the strips have read its start.
class ReplayedSource : public ByteSource {
 public:
  ReplayedSource(const std::vector<unsigned char>& start, ByteSource& rest)
      : start_(start), rest_(rest) {}

  std::int64_t Read(std::uint8_t* out, std::int64_t count) override {
    const auto part =
        static_cast<std::int64_t>(std::min(start_.size() - next_, static_cast<std::size_t>(count)));
    if (part > 0) std::memcpy(out, start_.data() + next_, static_cast<std::size_t>(part));
    next_ += static_cast<std::size_t>(part);
    return part == count ? part : part + rest_.Read(out + part, count - part);
  }

  std::int64_t Remaining() const override {
    const std::int64_t rest = rest_.Remaining();
    return rest < 0 ? -1 : rest + static_cast<std::int64_t>(start_.size() - next_);
  }

 private:
  const std::vector<unsigned char>& start_;
  ByteSource& rest_;
  std::size_t next_ = 0;
};

class OpenedPicture : public CliPicture {
 public:
  PictureSize size() const override {
    if (decoder) return decoder->size();
    return {whole.width, whole.height};
  }

  void Start(PictureSize target) override {
    if (!decoder) return;
    const PictureSize full = decoder->size();
    const bool shrinking = target.width < full.width && target.height < full.height;
    decoder->Start(target, shrinking);
  }

  void Convert(StripConverter& converter, ConvertOn where) override {
    if (decoder) {
      if (where == ConvertOn::kOwnThread) {
        ConvertStreamed(*decoder, converter);
      } else {
        ConvertOnThisThread(*decoder, converter);
      }
      return;
    }
    converter.Convert(ViewOf(whole));
  }

  std::string Damage() const override { return decoder ? decoder->Damage() : std::string(); }

  std::optional<FileByteSource> source;
  // Standard input's first bytes, read to tell its format, and then the rest of it.
  std::vector<unsigned char> head;
  std::optional<ReplayedSource> headThenRest;
  std::unique_ptr<InputStream> input;
  std::unique_ptr<StripDecoder> decoder;
  RgbPicture whole;
};

}  // namespace

std::unique_ptr<CliPicture> OpenPicture(const CliOptions& options, PictureFormat format) {
  const bool fromInput = options.pictureName == kStandardInputName;
  auto picture = std::make_unique<OpenedPicture>();
  if (fromInput) {
    picture->source.emplace(FileByteSource::StandardInput{});
  } else {
    picture->source.emplace(options.pictureName);
  }
  if (!picture->source->ok()) throw PictureLoadError();
  ByteSource* bytes = &*picture->source;
  if (format == PictureFormat::kUnknown && fromInput) {
    picture->head.resize(kSignatureBytes);
    const std::int64_t got = picture->source->Read(picture->head.data(), kSignatureBytes);
    picture->head.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    format = FormatOfSignature(picture->head);
    if (format == PictureFormat::kUnknown) throw PictureLoadError();
    bytes = &picture->headThenRest.emplace(picture->head, *picture->source);
  }

  if (format != PictureFormat::kJpeg && format != PictureFormat::kPng) {
    picture->whole = LoadPicture(*bytes, format);
    return picture;
  }
  // Standard input cannot be read twice: its start is kept in case the strips give up.
  picture->input = std::make_unique<InputStream>(*bytes, fromInput);
  picture->decoder = format == PictureFormat::kJpeg ? MakeJpegStripDecoder(*picture->input)
                                                    : MakePngStripDecoder(*picture->input);
  if (picture->decoder->ReadHeader()) {
    picture->input->Forget();
    return picture;
  }
  // A variant the strips do not take (an interlaced PNG): the whole picture, from the top.
  picture->decoder.reset();
  if (fromInput) {
    ReplayedSource replayed(picture->input->kept(), *bytes);
    picture->whole = LoadPicture(replayed, format);
  } else {
    picture->whole = LoadPicture(options.pictureName);
  }
  picture->input.reset();
  picture->headThenRest.reset();
  picture->source.reset();
  return picture;
}

}  // namespace tonquil
