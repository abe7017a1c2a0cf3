/*
 * The Windows counterpart of file holding. It opens files with no sharing at all, so a held handle
 * keeps every other open out. IsFree tells a sharing violation, which means the file is held,
 * apart from any other failure, which throws. This platform has no full device.
 */
#include <windows.h>

#include <stdexcept>

#include "platform/wide_text.h"
#include "tests/support/test_files.h"

namespace tonquil::test {
namespace {

HANDLE OpenNotShared(const std::string& path) {
  std::wstring wide;
  if (!WideFromUtf8(path, wide)) throw std::runtime_error("not UTF-8: " + path);
  // A share mode of 0 makes this open fail while any other handle to the file is open. While this
  // handle is open, every other open fails too.
  return CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

}  // namespace

// Returning nullptr tells callers this platform has no such device.
const char* FullDevice() { return nullptr; }

HeldLock::HeldLock(const std::string& path)
    : fd_(reinterpret_cast<std::intptr_t>(OpenNotShared(path))) {
  if (reinterpret_cast<HANDLE>(fd_) == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot hold " + path);
  }
}

HeldLock::~HeldLock() { CloseHandle(reinterpret_cast<HANDLE>(fd_)); }

bool IsFree(const std::string& path) {
  HANDLE handle = OpenNotShared(path);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return true;
  }
  // Only a sharing violation counts as "held". A missing file or any other error throws instead.
  if (GetLastError() == ERROR_SHARING_VIOLATION) return false;
  throw std::runtime_error("cannot open " + path + " to see whether it is free");
}

}  // namespace tonquil::test
