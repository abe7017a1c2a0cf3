#include "fuzz/scratch_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace tonquil::fuzz {
namespace {

class ScratchFolder {
 public:
  // In memory where the system has a tmpfs: every input is written and read back, and a disk
  // makes that several times slower, with false timeouts when it is busy.
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    for (const std::string folder :
         {std::string("/dev/shm"), std::string(base != nullptr && *base != '\0' ? base : "/tmp")}) {
      std::string pattern = folder + "/tonquil-fuzz-XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
        return;
      }
    }
    Fail("cannot make a scratch folder");
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& ScratchPath(const std::string& name) {
  static ScratchFolder folder;
  static std::map<std::string, std::string> paths;
  auto [entry, added] = paths.try_emplace(name);
  if (added) entry->second = folder.path() + "/" + name;
  return entry->second;
}

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot write the input file");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = write(fd, data + done, size - done);
    if (wrote <= 0) Fail("cannot write the input file");
    done += static_cast<std::size_t>(wrote);
  }
  if (close(fd) != 0) Fail("cannot write the input file");
}

bool IsReleased(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Not the same finding as a file left open, so not reported as one.
  if (fd < 0) Fail("cannot open the input file to see whether it is free");
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace tonquil::fuzz
