/*
 * Start tries the format's strip decoder first and keeps it when that decoder accepts the header;
 * otherwise it loads the whole picture from the start. Standard input is wrapped in a
 * ReplayableSource so that bytes already read by format sniffing, or by a strip decoder that gave
 * up, can be read again. A named file is opened again instead.
 */
#include "picture/picture_stream.h"

#include <algorithm>
#include <vector>

#include "picture/format_signature.h"
#include "picture/format_table.h"
#include "picture/load_picture.h"

namespace tonquil {

std::unique_ptr<PictureStream> PictureStream::Open(const std::string& fileName,
                                                   PictureFormat format) {
  std::unique_ptr<PictureStream> stream(new PictureStream());
  stream->file_ = std::make_unique<FileByteSource>(fileName);
  stream->Start(format, &fileName);
  return stream;
}

std::unique_ptr<PictureStream> PictureStream::Open(FileByteSource::StandardInput input,
                                                   PictureFormat format) {
  std::unique_ptr<PictureStream> stream(new PictureStream());
  stream->file_ = std::make_unique<FileByteSource>(input);
  stream->replayable_ = std::make_unique<ReplayableSource>(*stream->file_);
  stream->Start(format, nullptr);
  return stream;
}

// `fileName` is null for standard input, which is replayed rather than opened again.
void PictureStream::Start(PictureFormat format, const std::string* fileName) {
  if (!file_->ok()) throw PictureLoadError();
  ByteSource& bytes = replayable_ ? static_cast<ByteSource&>(*replayable_) : *file_;
  // Only standard input is sniffed; a named file given kUnknown goes to RowOf unchanged.
  if (format == PictureFormat::kUnknown && replayable_) {
    std::vector<std::uint8_t> head(kSignatureBytes);
    const std::int64_t got = bytes.Read(head.data(), kSignatureBytes);
    // A negative count from Read is taken as no bytes, so the signature check sees an empty head.
    head.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
    format = FormatOfSignature(head);
    replayable_->Replay();
  }
  const FormatRow& row = RowOf(format);
  if (row.openStrips != nullptr) {
    decoder_ = row.openStrips(bytes);
    if (decoder_->ReadHeader()) {
      // With the strips kept, the bytes read so far will never be replayed.
      if (replayable_) replayable_->Forget();
      return;
    }
    // A variant the strips do not take (an interlaced PNG): the whole picture, from the top.
    decoder_.reset();
    if (fileName != nullptr) {
      file_ = std::make_unique<FileByteSource>(*fileName);
      if (!file_->ok()) throw PictureLoadError();
    }
  }
  if (replayable_) {
    replayable_->Replay();
    replayable_->Forget();
  }
  whole_ = LoadPicture(replayable_ ? static_cast<ByteSource&>(*replayable_) : *file_, format);
  replayable_.reset();
  file_.reset();
}

}  // namespace tonquil
