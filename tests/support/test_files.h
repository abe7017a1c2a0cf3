#pragma once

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

// Holds an exclusive lock on a file through a descriptor of its own, as another program would.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

// True when the file can be locked now, i.e. nobody (this process included) still holds it.
bool IsFree(const std::string& path);

}  // namespace tonquil::test
