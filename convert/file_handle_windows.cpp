#include <windows.h>

#include <algorithm>

#include "file_handle.h"
#include "io_error.h"
#include "wide_text.h"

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

std::size_t ReadSome(NativeFile file, char* bytes, std::size_t count, const std::string& fileName) {
  DWORD got = 0;
  if (!ReadFile(AsHandle(file), bytes, Chunk(count), &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    throw IoError(IoCodeFromWindowsError(error), fileName);
  }
  return got;
}

std::size_t WriteSome(NativeFile file, const char* bytes, std::size_t count) noexcept {
  DWORD wrote = 0;
  if (!WriteFile(AsHandle(file), bytes, Chunk(count), &wrote, nullptr)) return 0;
  return wrote;
}

int CloseFile(NativeFile file) noexcept {
  return CloseHandle(AsHandle(file)) ? 0 : IoCodeFromWindowsError(GetLastError());
}

}  // namespace tonquil
