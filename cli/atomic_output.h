#pragma once

#include <functional>
#include <string>

namespace tonquil {

// Writes the output file `target` through `write`, which opens, fills and closes the file whose
// name it is given, throwing on failure.
//
// A regular file, or a name that does not exist yet, is replaced as a whole or not at all:
// `write` fills a new file beside it (".NAME.XXXXXX"), which is renamed over the target only once
// it is complete. On any failure the target keeps its old content and the temporary file is
// removed. The new file takes over the old one's permission bits, and its owner and group where
// we may set them; a new name gets 0666 less the umask.
//
// OutputOpenError, before `write` is called, for: a name the system refuses or a missing folder;
// an existing target that is not writable or is held by another writer, as the window would
// need it; and one that its folder forbids replacing (no write permission there, or a sticky
// folder and someone else's file). Such a file is never written in place: a failure half-way
// would lose its old content.
//
// A symbolic link is followed: the file it points to is replaced and the link stays. A target
// that exists and is not a regular file (a device, a FIFO), or a link that leads nowhere, is
// handed to `write` as it is.
//
// Errors name `target`, never the temporary file.
void WriteOutputFile(const std::string& target,
                     const std::function<void(const std::string& fileName)>& write);

}  // namespace tonquil
