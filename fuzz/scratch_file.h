#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tonquil::fuzz {

// The path of `name` in a folder of this process's own, made on first use and removed at exit.
const std::string& ScratchPath(const std::string& name);

// Replaces the file's contents with the input; aborts when that fails, as the harness is then
// testing nothing.
void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size);

// True when the file can be locked now: nobody, this process included, still holds it open.
bool IsReleased(const std::string& path);

// Reports a broken invariant the way libFuzzer records a crash.
[[noreturn]] void Fail(const char* what);

}  // namespace tonquil::fuzz
