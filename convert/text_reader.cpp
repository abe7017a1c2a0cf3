/*
 * Reads a text file line by line through a fixed buffer. LF, CR, CR LF and Ctrl-Z end a line, and
 * Ctrl-Z also ends the text. Fill refreshes the buffer and latches end of file. AtEnd and ReadLine
 * both read through it, so callers check AtEnd before each ReadLine.
 */
#include "convert/text_reader.h"

#include <algorithm>

#include "platform/file_handle.h"
#include "platform/io_error.h"

namespace tonquil {
namespace {

constexpr char kCtrlZ = 0x1A;

bool EndsLine(char c) { return c == '\n' || c == '\r' || c == kCtrlZ; }

}  // namespace

// A zero size becomes one byte, since a read of no bytes would look like end of file.
TextReader::TextReader(const std::string& fileName, std::size_t bufferSize, OpenFor mode)
    : fileName_(fileName), buffer_(std::max<std::size_t>(bufferSize, 1)) {
  file_ = OpenUnshared(fileName, mode);
}

TextReader::~TextReader() {
  // A failed close is ignored here; only Close reports it.
  if (file_ != kNoFile) CloseFile(file_);
}

bool TextReader::Fill() {
  if (eof_) return false;
  const std::size_t got = ReadSome(file_, buffer_.data(), buffer_.size(), fileName_);
  pos_ = 0;
  end_ = got;
  // Once set, eof_ stops further reads.
  eof_ = got == 0;
  return !eof_;
}

bool TextReader::AtEnd() {
  if (pos_ == end_ && !Fill()) return true;
  // A Ctrl-Z ends the text even when bytes follow it.
  return buffer_[pos_] == kCtrlZ;
}

std::size_t TextReader::ReadLine(std::string& head, std::size_t keep) {
  head.clear();
  std::size_t length = 0;
  for (;;) {
    if (pos_ == end_ && !Fill()) return length;
    const char* begin = buffer_.data() + pos_;
    const char* stop =
        std::find_if(begin, static_cast<const char*>(buffer_.data() + end_), EndsLine);
    const auto count = static_cast<std::size_t>(stop - begin);
    // ReadLine keeps at most keep bytes but counts the whole line: "abc" with keep 2 gives head
    // "ab" and returns 3.
    if (head.size() < keep) head.append(begin, std::min(count, keep - head.size()));
    length += count;
    pos_ += count;
    if (pos_ == end_) continue;

    const char terminator = buffer_[pos_];
    if (terminator == kCtrlZ) return length;  // never consumed: it ends the text
    ++pos_;
    // A CR LF pair is one line end, also when the buffer boundary falls between the two.
    if (terminator == '\r' && (pos_ < end_ || Fill()) && buffer_[pos_] == '\n') ++pos_;
    return length;
  }
}

void TextReader::Close() {
  const NativeFile file = file_;
  // file_ is cleared before closing, so the destructor never closes it a second time, even when
  // this throws.
  file_ = kNoFile;
  if (file != kNoFile) {
    const int failure = CloseFile(file);
    if (failure != 0) throw IoError(failure, fileName_);
  }
}

}  // namespace tonquil
