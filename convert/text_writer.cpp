/*
 * Gathers output in one fixed block and hands it to the file only when the block is full, or at
 * Close(). Write copies in pieces, while Space and Advance let a caller fill the block in place.
 * Flush loops until the system has taken the whole block, counts what went out, and past each
 * kWritingStep asks the system to start writing that stretch out. Release closes only a file this
 * writer opened itself.
 */
#include "convert/text_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/file_handle.h"
#include "platform/io_error.h"

namespace tonquil {

TextWriter::TextWriter(const std::string& fileName) : fileName_(fileName), block_(kBlockSize) {
  if (fileName.empty()) {
    file_ = StandardOutput();
  } else {
    file_ = OpenUnshared(fileName, OpenFor::kWriting);
    ownsFile_ = true;
    onDisk_ = true;
  }
}

TextWriter::TextWriter(NativeFile file) : file_(file), onDisk_(true), block_(kBlockSize) {}

TextWriter::TextWriter() : block_(kBlockSize) {}

TextWriter::~TextWriter() { Release(); }

void TextWriter::Release() noexcept {
  if (ownsFile_ && file_ != kNoFile) CloseFile(file_);
  file_ = kNoFile;
  ownsFile_ = false;
}

void TextWriter::Write(const char* bytes, std::size_t count) {
  while (count > 0) {
    // Flushing only once the block is full means a large count goes in block-sized pieces: 300 KiB
    // from an empty block is 256 KiB, a flush, then 44 KiB.
    if (used_ == block_.size()) Flush();
    const std::size_t n = std::min(count, block_.size() - used_);
    std::memcpy(block_.data() + used_, bytes, n);
    used_ += n;
    bytes += n;
    count -= n;
  }
}

char* TextWriter::Space(std::size_t& available) {
  // Flushing when full is what keeps `available` from being 0.
  if (used_ == block_.size()) Flush();
  available = block_.size() - used_;
  return block_.data() + used_;
}

void TextWriter::Flush() {
  if (file_ == kNoFile) throw IoError(kFileNotOpen, fileName_);
  std::size_t done = 0;
  while (done < used_) {
    const std::size_t wrote = WriteSome(file_, block_.data() + done, used_ - done);
    // Whatever the system says, fewer bytes than handed over is a full disk.
    if (wrote == 0) {
      // The buffered bytes are dropped so that Close does not try to write them again.
      used_ = 0;
      throw IoError(kDiskFull, fileName_);
    }
    done += wrote;
  }
  written_ += static_cast<std::int64_t>(used_);
  used_ = 0;
  // Writing out as the conversion goes costs this thread little and spares the end a wait.
  if (onDisk_ && written_ - writingStarted_ >= kWritingStep) {
    StartWriting(file_, writingStarted_, written_ - writingStarted_);
    writingStarted_ = written_;
  }
}

void TextWriter::Close() {
  if (file_ == kNoFile) return;
  try {
    if (used_ > 0) Flush();
  } catch (...) {
    Release();
    throw;
  }
  // The fields are cleared before the close, so a throw from CloseFile leaves nothing for the
  // destructor to close a second time.
  const bool owned = ownsFile_;
  const NativeFile file = file_;
  ownsFile_ = false;
  file_ = kNoFile;
  if (owned && CloseFile(file) != 0) throw IoError(kDiskFull, fileName_);
}

}  // namespace tonquil
