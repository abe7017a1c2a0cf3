#include <windows.h>

#include "file_byte_source.h"
#include "wide_text.h"

namespace tonquil {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The size of a file on disk; -1 for a pipe or a device.
std::int64_t SizeOf(HANDLE handle) {
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) return -1;
  return size.QuadPart;
}

}  // namespace

FileByteSource::FileByteSource(const std::string& fileName) {
  std::wstring wideName;
  if (!WideFromUtf8(fileName, wideName)) return;
  // Others may read the picture meanwhile.
  const HANDLE handle = CreateFileW(wideName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  ok_ = true;
  size_ = SizeOf(handle);
}

FileByteSource::FileByteSource(StandardInput) : owned_(false) {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  ok_ = true;
  size_ = SizeOf(handle);
  LARGE_INTEGER at{};
  const LARGE_INTEGER none{};
  if (size_ >= 0 && SetFilePointerEx(handle, none, &at, FILE_CURRENT)) position_ = at.QuadPart;
}

FileByteSource::~FileByteSource() {
  if (ok_ && owned_) CloseHandle(AsHandle(handle_));
}

std::int64_t FileByteSource::ReadOnce(std::uint8_t* out, std::int64_t count) {
  DWORD got = 0;
  // A pipe whose writer has gone reports ERROR_BROKEN_PIPE: that is its end.
  if (!ReadFile(AsHandle(handle_), out, static_cast<DWORD>(count), &got, nullptr)) return 0;
  return got;
}

}  // namespace tonquil
