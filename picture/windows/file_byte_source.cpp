/*
 * Reads a Windows file through a handle. The size is taken at open and a running position is kept,
 * so Remaining needs no seek. A failed open, or a handle that is not a disk file, leaves handle_
 * invalid: ok() is then false and Read returns 0.
 */
#include "file_byte_source.h"

#include <algorithm>
#include <new>

namespace tonquil {

FileByteSource::FileByteSource(const std::wstring& fileName)
    : handle_(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
  // On failure size_ stays 0.
  LARGE_INTEGER size{};
  // Only a plain file: a directory or a device holds no picture.
  if (handle_ != INVALID_HANDLE_VALUE &&
      (GetFileType(handle_) != FILE_TYPE_DISK || !GetFileSizeEx(handle_, &size))) {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  size_ = size.QuadPart;
}

FileByteSource::~FileByteSource() {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

std::int64_t FileByteSource::Read(std::uint8_t* out, std::int64_t count) {
  std::int64_t done = 0;
  while (done < count && handle_ != INVALID_HANDLE_VALUE) {
    DWORD got = 0;
    // ReadFile counts in a DWORD, so reads go in pieces of at most 1 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
    // A read of 0 bytes means end of file.
    if (!ReadFile(handle_, out + done, chunk, &got, nullptr) || got == 0) break;
    done += got;
  }
  position_ += done;
  return done;
}

std::int64_t FileByteSource::Remaining() const {
  // Clamped at 0, so a file that grew past its opening size gives no negative count.
  return std::max<std::int64_t>(size_ - position_, 0);
}

bool FileByteSource::ReadAll(std::vector<std::uint8_t>& bytes) {
  const std::int64_t remaining = Remaining();
  // The bound keeps the cast to size_t and the vector size in range.
  if (!ok() || remaining > static_cast<std::int64_t>(SIZE_MAX / 2)) return false;
  try {
    bytes.resize(static_cast<std::size_t>(remaining));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A short read returns false.
  return Read(bytes.data(), remaining) == remaining;
}

}  // namespace tonquil
