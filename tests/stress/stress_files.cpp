/*
 * Helpers for stress tests that work on folders, files and pictures. They list a folder's entries
 * in a fixed order and check whether a file is still open or locked. They also build deterministic
 * gray test pictures and save them as PNG through Qt. TextArtOf computes the expected text art
 * with a four-code gray table. Tests can compare that directly with what the converter writes,
 * using the same gray average and level scaling.
 */
#include "tests/stress/stress_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tonquil::stress {

std::string FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator's order is unspecified, so the names are sorted to make the result
  // comparable between runs.
  std::sort(names.begin(), names.end());
  std::string joined;
  // A space goes only between names, never first. An empty folder gives an empty string.
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

bool IsClosedEverywhere(const std::string& path) {
  std::error_code error;
  // The path is made canonical so that it compares equal to the resolved targets of the descriptor
  // links. A missing file counts as not closed.
  const auto target = std::filesystem::canonical(path, error);
  if (error) return false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    // A link that cannot be read yields an empty path, which never equals the canonical target.
    if (std::filesystem::read_symlink(entry.path(), ignored) == target) return false;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The exclusive, non-blocking flock fails while another open file description holds a lock on
  // the file. This open is closed again right after.
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

GrayLevels FourLevels() {
  GrayLevels levels;
  for (const char* code : {"##", "++", "..", "  "}) {
    // MaxLevel is raised before it is used as the index, so the four codes fill consecutive
    // entries after its starting value, and it ends four higher.
    auto& entry = levels.GrayTable[static_cast<std::size_t>(++levels.MaxLevel)];
    entry.bytes = {code[0], code[1]};
    entry.length = 2;
  }
  return levels;
}

Picture MakePicture(std::int64_t width, std::int64_t height, int variant) {
  Picture picture{width, height,
                  std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      // The gray level rises with x and y and shifts with variant. For example, x = 2, y = 1 and
      // variant 1 give (14 + 3 + 101) % 256 = 118, so the pixel is 0xFF767676.
      const auto level = static_cast<std::uint32_t>((x * 7 + y * 3 + variant * 101) % 256);
      picture.pixels[static_cast<std::size_t>(y * width + x)] = 0xFF000000u | level * 0x010101u;
    }
  }
  return picture;
}

void SavePng(const Picture& picture, const std::string& path) {
  // Each row is width * 4 bytes, one 32-bit 0xFFRRGGBB value per pixel, which matches
  // Format_RGB32.
  const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()),
                     static_cast<int>(picture.width), static_cast<int>(picture.height),
                     static_cast<qsizetype>(picture.width * 4), QImage::Format_RGB32);
  if (!image.save(QString::fromStdString(path), "png")) {
    throw std::runtime_error("cannot save " + path);
  }
}

std::string TextArtOf(Picture picture) {
  const GrayLevels levels = FourLevels();
  std::string text;
  for (std::int64_t y = 0; y < picture.height; ++y) {
    for (std::int64_t x = 0; x < picture.width; ++x) {
      const std::uint32_t pixel = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      // The pixel's gray is the integer average of its three colour bytes. For example, 0xFF767676
      // gives 118.
      const int gray =
          static_cast<int>((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF)) / 3;
      // The gray is scaled to a table index by gray * MaxLevel / 255, rounding down. With a
      // MaxLevel of 3, gray 128 picks entry 384 / 255 = 1.
      const auto& code = levels.GrayTable[static_cast<std::size_t>(gray * levels.MaxLevel / 255)];
      text.append(code.bytes.data(), 2);
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace tonquil::stress
