#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_handle.h"

namespace tonquil {

// A text file open for reading, held without sharing (no other process can open it meanwhile)
// unless opened with OpenFor::kReadingShared.
// Lines end at LF, CR LF or a lone CR; the text ends at the end of the file or at the first 0x1A.
class TextReader {
 public:
  static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

  // Throws IoError when the file cannot be opened, is a directory or is held by another process.
  explicit TextReader(const std::string& fileName, std::size_t bufferSize = kDefaultBufferSize,
                      OpenFor mode = OpenFor::kReading);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // True when no unread byte is left or the next unread byte is 0x1A.
  bool AtEnd();

  // Reads one line and consumes its line end. Keeps at most `keep` leading bytes of it in `head`
  // (lines have no length limit) and returns the line's full length.
  std::size_t ReadLine(std::string& head, std::size_t keep);

  void Close();

 private:
  bool Fill();  // false at the end of the file

  NativeFile file_ = kNoFile;
  std::string fileName_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
};

}  // namespace tonquil
