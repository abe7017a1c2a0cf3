// Windows side of platform/file_handle.h.
#include "platform/file_handle.h"

#include <windows.h>

#include <algorithm>

#include "platform/io_error.h"
#include "platform/wide_text.h"

namespace tonquil {
namespace {

HANDLE AsHandle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

[[noreturn]] void FailOpen(HANDLE handle, DWORD error, const std::string& fileName) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  throw IoError(IoCodeFromWindowsError(error), fileName);
}

// ReadFile and WriteFile take 32-bit counts.
DWORD Chunk(std::size_t count) { return static_cast<DWORD>(std::min<std::size_t>(count, 1 << 30)); }

}  // namespace

NativeFile OpenUnshared(const std::string& fileName, OpenFor mode) {
  std::wstring wideName;
  // Any other name (a prefix, or one with U+FFFD in it) could be some other file.
  if (!WideFromUtf8(fileName, wideName))
    FailOpen(INVALID_HANDLE_VALUE, ERROR_INVALID_NAME, fileName);
  const bool writing = mode == OpenFor::kWriting;
  // Share mode 0: nobody else may open the file while it is ours. A directory fails here too.
  const DWORD share = mode == OpenFor::kReadingShared ? FILE_SHARE_READ : 0;
  HANDLE handle =
      CreateFileW(wideName.c_str(), writing ? GENERIC_WRITE : GENERIC_READ, share, nullptr,
                  writing ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) FailOpen(handle, GetLastError(), fileName);

  // Emptied only now that it is ours, so a file another process writes is never cut; a device
  // such as NUL is written as it is.
  if (writing && GetFileType(handle) == FILE_TYPE_DISK && !SetEndOfFile(handle)) {
    FailOpen(handle, GetLastError(), fileName);
  }
  return reinterpret_cast<NativeFile>(handle);
}

NativeFile StandardOutput() noexcept {
  // WriteFile passes bytes as they are: CR LF stays CR LF. Without a standard output the null
  // handle makes every write fail, as a closed one does.
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  return handle == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<NativeFile>(handle);
}

NativeFile OpenForReading(const std::string& fileName) noexcept {
  std::wstring wideName;
  if (!WideFromUtf8(fileName, wideName)) return kNoFile;
  const HANDLE handle = CreateFileW(wideName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<NativeFile>(handle);
}

NativeFile StandardInput() noexcept {
  HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE ? kNoFile
                                                             : reinterpret_cast<NativeFile>(handle);
}

std::int64_t ReadOnce(NativeFile file, void* bytes, std::int64_t count, int& ioCode) noexcept {
  DWORD got = 0;
  if (!ReadFile(AsHandle(file), bytes, Chunk(static_cast<std::size_t>(count)), &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    ioCode = IoCodeFromWindowsError(error);
    return -1;
  }
  return got;
}

std::int64_t FileSize(NativeFile file) noexcept {
  LARGE_INTEGER size{};
  if (GetFileType(AsHandle(file)) != FILE_TYPE_DISK || !GetFileSizeEx(AsHandle(file), &size)) {
    return -1;
  }
  return size.QuadPart;
}

std::int64_t ReadPosition(NativeFile file) noexcept {
  LARGE_INTEGER at{};
  const LARGE_INTEGER none{};
  return SetFilePointerEx(AsHandle(file), none, &at, FILE_CURRENT) ? at.QuadPart : 0;
}

std::size_t WriteSome(NativeFile file, const char* bytes, std::size_t count) noexcept {
  DWORD wrote = 0;
  if (!WriteFile(AsHandle(file), bytes, Chunk(count), &wrote, nullptr)) return 0;
  return wrote;
}

// The cache manager's lazy writer already writes a file out as it goes.
void StartWriting(NativeFile, std::int64_t, std::int64_t) noexcept {}

int CloseFile(NativeFile file) noexcept {
  return CloseHandle(AsHandle(file)) ? 0 : IoCodeFromWindowsError(GetLastError());
}

}  // namespace tonquil
