#pragma once

namespace tonquil {

// Called first in main. Puts a placeholder on each of standard input, output and error that was
// closed when the program started, so that no file or connection opened later takes the number
// and receives what was meant for them. Reading or writing a placeholder fails as on a closed
// descriptor, so text art sent to a closed standard output still fails to be written.
void ReserveStandardDescriptors() noexcept;

// Past a file size limit, write() fails with "Disk Full" instead of a signal ending the program;
// with `brokenPipes`, so does a write to a pipe that nobody reads any more.
void FailWritesInsteadOfSignals(bool brokenPipes) noexcept;

}  // namespace tonquil
