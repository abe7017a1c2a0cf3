#pragma once

// The little that the error report and the program's end need of the toolkit, one source per
// toolkit (toolkit_qt.cpp, toolkit_windows.cpp).

namespace tonquil {

// Cancels the mouse capture, if a window holds it (a button held down, for instance).
void ReleaseMouseCapture();

// Makes the event loop stop once the events already waiting have been handled.
void StopEventLoop();

}  // namespace tonquil
