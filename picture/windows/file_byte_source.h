#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"

namespace tonquil {

// A picture file opened for reading (others may read it too), as a source for our own readers.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(const std::wstring& fileName);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  std::int64_t Read(std::uint8_t* out, std::int64_t count) override;
  std::int64_t Remaining() const override;
  std::int64_t size() const { return size_; }
  // The rest of the file; false when it cannot be read or would not fit in memory.
  bool ReadAll(std::vector<std::uint8_t>& bytes);

 private:
  HANDLE handle_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

}  // namespace tonquil
