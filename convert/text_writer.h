#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_handle.h"

namespace tonquil {

// CR LF is what the window writes; LF is for Unix tools.
enum class LineEnd { kCrLf, kLf };

// A text file open for writing, held without sharing, written through one fixed block.
// An empty name writes to standard output, which Close() flushes but does not close; so does a
// file handed over already open, which stays its opener's to close.
class TextWriter {
 public:
  static constexpr std::size_t kBlockSize = 256 * 1024;
  // A file is asked to go to the disk in steps of this many bytes as it is written.
  static constexpr std::int64_t kWritingStep = 4 * 1024 * 1024;

  // Creates the file or empties it. Throws IoError when it cannot be opened or is held elsewhere;
  // a file that another process holds is never emptied.
  explicit TextWriter(const std::string& fileName);
  // Writes into `file`, open already. Errors name no file: the opener knows which it is.
  explicit TextWriter(NativeFile file);
  // Into memory only, for a caller that takes each piece out with TakeWritten() before it
  // outgrows one block.
  TextWriter();
  // Does not flush or throw: Close() is how buffered bytes reach the file.
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Write(const char* bytes, std::size_t count);
  void WriteLineEnd() { lineEnd_ == LineEnd::kLf ? Write("\n", 1) : Write("\r\n", 2); }
  void SetLineEnd(LineEnd lineEnd) { lineEnd_ = lineEnd; }

  // Direct access to the free part of the block, for the conversion's inner loop: returns where
  // the next bytes go and sets `available` (never 0); Advance() then takes `count` of them.
  char* Space(std::size_t& available);
  void Advance(std::size_t count) { used_ += count; }

  // Hands over the buffered bytes and closes the file; the file is closed even when that fails.
  void Close();

  const std::string& fileName() const noexcept { return fileName_; }

  // What was written since the last call, valid until the next write; the block is empty after.
  std::string_view TakeWritten() {
    const std::string_view written(block_.data(), used_);
    used_ = 0;
    return written;
  }

 private:
  void Flush();
  void Release() noexcept;

  NativeFile file_ = kNoFile;
  bool ownsFile_ = false;
  bool onDisk_ = false;  // a file whose writing out the system may start as it goes
  std::string fileName_;
  std::vector<char> block_;
  std::size_t used_ = 0;
  LineEnd lineEnd_ = LineEnd::kCrLf;
  // Bytes handed to the file so far, and how many of them it was asked to start writing out.
  std::int64_t written_ = 0;
  std::int64_t writingStarted_ = 0;
};

}  // namespace tonquil
