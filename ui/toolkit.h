#pragma once

// The little that the event loop, the error report and the program's end need of the toolkit,
// one source per toolkit (qt/toolkit.cpp, windows/toolkit.cpp).

namespace tonquil {

// Cancels the mouse capture, if a window holds it (a button held down, for instance).
void ReleaseMouseCapture();

// The program's one event loop; returns once StopEventLoop has stopped it.
int RunEventLoop();

// Makes the event loop stop once the events already waiting have been handled. A box that one
// of them shows runs its own loop and still waits for its answer.
void StopEventLoop();

}  // namespace tonquil
