#include "ui/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "ui/toolkit.h"

namespace tonquil {
namespace {

bool terminateFlag = false;
ProgramEndHandler endHandler = nullptr;

}  // namespace

void EndProgram(std::uint8_t exitCode) {
  if (endHandler != nullptr) {
    endHandler(exitCode);
    std::abort();
  }
  // _Exit runs no destructors, atexit handlers or window close handling; the system releases
  // the windows and any file still open.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

void RequestTermination() {
  if (terminateFlag) return;
  terminateFlag = true;
  StopEventLoop();
}

bool TerminateRequested() { return terminateFlag; }

void SetProgramEndHandler(ProgramEndHandler handler) { endHandler = handler; }

}  // namespace tonquil
