#pragma once

#include <string>

namespace tonquil {

// The full path of the running program file as the system reports it, UTF-8; empty when unknown.
std::string ProgramPath();

}  // namespace tonquil
