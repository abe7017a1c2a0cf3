#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace tonquil::test {

// A side x side gray-scale JPEG, each row in one shade, written row by row: a large one is small
// and quick to make. Fails the test when it cannot be written.
void WriteGrayJpeg(const std::filesystem::path& path, int side,
                   const std::function<std::uint8_t(int row)>& shadeOfRow);

}  // namespace tonquil::test
