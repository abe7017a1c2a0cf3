#pragma once

#include <cstdint>

namespace tonquil {

// Ends the process at once with `exitCode`: no close handling, no further event, open files
// left to the operating system.
[[noreturn]] void EndProgram(std::uint8_t exitCode);

// The main window's close request: sets the terminate flag, and the event loop stops once the
// events already waiting have been handled.
void RequestTermination();
bool TerminateRequested();

// Lets a test observe EndProgram; the handler must not return (it throws).
using ProgramEndHandler = void (*)(int exitCode);
void SetProgramEndHandler(ProgramEndHandler handler);

}  // namespace tonquil
