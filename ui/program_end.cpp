#include "program_end.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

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
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

void RequestTermination() {
  if (terminateFlag) return;
  terminateFlag = true;
  // Queued behind what is already posted, so those events are still handled; exit() rather than
  // quit(), which would ask the windows to close again.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool TerminateRequested() { return terminateFlag; }

void SetProgramEndHandler(ProgramEndHandler handler) { endHandler = handler; }

}  // namespace tonquil
