#pragma once

#include <cstdint>
#include <string>

#include "picture/byte_source.h"
#include "platform/file_handle.h"

namespace tonquil {

// A picture file's bytes as the system reads them, or standard input's.
class FileByteSource : public ByteSource {
 public:
  // Opens the file of that UTF-8 name for reading; ok() says whether that worked.
  explicit FileByteSource(const std::string& fileName);
  struct StandardInput {};
  // Standard input, which stays open.
  explicit FileByteSource(StandardInput);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  bool ok() const { return ok_; }
  // A read error ends the bytes, as the end of the file does.
  std::int64_t Read(std::uint8_t* out, std::int64_t count) override;
  // -1 for a pipe or a device, which cannot tell.
  std::int64_t Remaining() const override;

 private:
  NativeFile file_ = kNoFile;
  bool ok_ = false;
  bool owned_ = true;
  bool ended_ = false;
  std::int64_t size_ = -1;
  std::int64_t position_ = 0;
};

}  // namespace tonquil
