/*
 * Scaffolding for tests that use files: ScratchDir makes a newly named folder under the system
 * temporary directory and removes it with its contents when destroyed, while WriteFile and
 * ReadFile move whole files as raw bytes so tests can set up inputs and compare outputs.
 */
#include "tests/support/test_files.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tonquil::test {

ScratchDir::ScratchDir() {
  // create_directory is false for a name that exists, so every folder made here is new.
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Names draw on a random number below 1000000000, and a name clash only costs one of the 100
    // attempts.
    const auto candidate = base / ("tonquil-test-" + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch folder");
}

ScratchDir::~ScratchDir() {
  // Errors are swallowed so the destructor never throws.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace tonquil::test
