// Writes the harnesses' seed files: make-seeds FOLDER makes FOLDER/<harness>/<file>.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "fuzz/seed_files.h"

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is accepted; anything else prints the usage and exits
  // with 2, which keeps 1 for a failed write.
  if (argc != 2) {
    std::fputs("usage: make-seeds FOLDER\n", stderr);
    return 2;
  }
  try {
    for (const auto& [harness, seeds] : tonquil::fuzz::MakeSeedFiles()) {
      const std::filesystem::path folder = std::filesystem::path(argv[1]) / harness;
      // create_directories also makes missing parents and does nothing for a folder that exists,
      // so the tool can run again into the same folder.
      std::filesystem::create_directories(folder);
      for (const auto& seed : seeds) {
        // trunc makes a shorter seed replace an older file completely instead of leaving its tail.
        std::ofstream file(folder / seed.name, std::ios::binary | std::ios::trunc);
        file.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
        // If the file failed to open, the stream is already failed, so write does nothing and
        // flush reports it; the throw ends in the catch below, which prints the message and
        // returns 1.
        if (!file.flush())
          throw std::runtime_error("cannot write " + (folder / seed.name).string());
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make-seeds: %s\n", error.what());
    return 1;
  }
  return 0;
}
