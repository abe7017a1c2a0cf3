#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/pixel_view.h"
#include "convert/gray_table.h"
#include "tests/support/test_files.h"

namespace tonquil::stress {

using ScratchFolder = test::ScratchDir;
using test::ReadFile;
using test::WriteFile;

// The names in a folder, sorted, joined by spaces.
std::string FolderEntries(const std::string& folder);

// True when nobody, this process included, holds the file open with a lock and no descriptor of
// this process refers to it.
bool IsClosedEverywhere(const std::string& path);

inline constexpr char kFourCodes[] = "##\r\n++\r\n..\r\n  \r\n";
GrayLevels FourLevels();

// A picture in memory whose pixels differ with `variant`, so two results tell apart.
struct Picture {
  std::int64_t width;
  std::int64_t height;
  std::vector<std::uint32_t> pixels;
  PixelView View() { return {pixels.data(), width, height, width}; }
};
Picture MakePicture(std::int64_t width, std::int64_t height, int variant);

// Saves the picture as a PNG file, through Qt's writer.
void SavePng(const Picture& picture, const std::string& path);

// The text art of the picture with FourLevels(), worked out here pixel by pixel.
std::string TextArtOf(Picture picture);

}  // namespace tonquil::stress
