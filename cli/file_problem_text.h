#pragma once

#include "platform/file_problem.h"

namespace tonquil {

// The system's reason where it gave one, the program's fixed text otherwise: the same words on
// both systems, whatever each system calls it.
const char* FileProblemText(FileProblem problem, const char* fixedText);

}  // namespace tonquil
