#pragma once

#include <cstdint>
#include <string>

namespace tonquil::test {

// A fresh directory under the system's temporary folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return Path(name); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
// The file's bytes, or "<none>" when it cannot be read.
std::string ReadFile(const std::string& path);

// A device whose every write fails as on a full disk, or nullptr where the system has none.
const char* FullDevice();

// Holds a file without sharing through a handle of its own, as another program would: an
// exclusive lock on POSIX, share mode 0 on Windows.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  std::intptr_t fd_;
};

// True when the file can be held now, i.e. nobody (this process included) still holds it. Throws
// when the file cannot be opened at all, which says nothing about holding.
bool IsFree(const std::string& path);

}  // namespace tonquil::test
