#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/art_output.h"
#include "convert/text_writer.h"

namespace tonquil::test {

// Text art as the conversion hands it to an output: rows of codes with their pixels' colours.
struct Art {
  std::vector<std::string> codes;  // one string of 2 * width bytes a row
  std::vector<std::vector<std::uint32_t>> pixels;
};

// The bytes of a file written by the output `makeOutput` makes over it, fed every row of `art`.
std::string WrittenArt(const Art& art, LineEnd lineEnd,
                       const std::function<std::unique_ptr<ArtOutput>(TextWriter&)>& makeOutput);

}  // namespace tonquil::test
