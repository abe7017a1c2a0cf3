#pragma once

namespace tonquil {

// True when standard output is a terminal (a Windows console) rather than a file or a pipe.
bool StandardOutputIsTerminal();

// The width of the terminal on standard output in columns, as the terminal reports it; 0 when
// it does not say.
int TerminalColumns();

}  // namespace tonquil
